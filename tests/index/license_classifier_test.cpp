/*
 * Runs classify_license over a table of license texts and optional URLs and compares the short
 * type it returns. The cases fix both the phrases that are recognised and which one wins when
 * several match.
 */
#include "index/license_classifier.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

struct Case {
    std::string license;
    std::optional<std::string> url;
    // No value means there was nothing to classify, which differs from "unknown" for text that
    // matches no rule.
    std::optional<std::string> type;
};

TEST(LicenseClassifier, Cases) {
    // Order matters: text naming both the Open Font License and Apache gives ofl, and
    // "Attribution-NonCommercial" gives cc-by, not commercial. MIT depends on its surroundings:
    // "(MIT)" and "the MIT License" match, but a URL ending in "/MIT" does not. Blank text with no
    // URL or an empty one has no type.
    const Case cases[] = {
        {"This Font Software is licensed under the SIL Open Font License, Version 1.1.", std::nullopt, "ofl"},
        {"Open Font License or the Apache License", std::nullopt, "ofl"},
        {"", "https://scripts.sil.org/OFL", "ofl"},
        {"ITF Free Font License (FFL)", std::nullopt, "itf-ffl"},
        {"ITF Free License", std::nullopt, "itf-ffl"},
        {"ITF Free Font License", std::nullopt, "unknown"},
        {"Free for personal and commercial use", "https://www.fontshare.com/licenses", "itf-ffl"},
        {"Licensed under the Apache License, Version 2.0", std::nullopt, "apache"},
        {"MIT", std::nullopt, "unknown"},
        {"", "MIT", "mit"},
        {"licensed under the MIT License", std::nullopt, "mit"},
        {"Released (MIT)", std::nullopt, "mit"},
        {"", "https://example.org/licenses/MIT", "unknown"},
        {" \t\n", std::nullopt, std::nullopt},
        {" \t\n", "", std::nullopt},
        {"", "", std::nullopt},
        {"", "https://example.org/terms", "unknown"},
        {"Dedicated to the Public Domain", std::nullopt, "cc0"},
        {"CC0 1.0", std::nullopt, "cc0"},
        {"Creative Commons Attribution-NonCommercial", std::nullopt, "cc-by"},
        {"", "https://creativecommons.org/licenses/by/4.0/", "cc-by"},
        {"CC-BY-SA 4.0", std::nullopt, "cc-by"},
        {"Free for non-commercial use", std::nullopt, "commercial"},
        {"Copyright 2020 Foundry. All Rights Reserved.", std::nullopt, "commercial"},
        {"Proprietary", std::nullopt, "commercial"},
        {"Some words", std::nullopt, "unknown"},
        {"\xE3\x80\x80Open Font License\xC2\xA0", std::nullopt, "ofl"},
        {"Use freely", "  HTTPS://EXAMPLE.ORG/ MIT", "mit"},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> url;
        // The view points into the case's own string, which outlives the call.
        if (c.url) url = *c.url;
        EXPECT_EQ(classify_license(c.license, url), c.type) << "'" << c.license << "' / " << c.url.value_or("(none)");
    }
}

}  // namespace
}  // namespace zelk::index
