#include "marketplace/fontsource_catalog.h"

#include <gtest/gtest.h>

namespace zelk::marketplace {
namespace {

// The entries as JSON, one a line, or "error: " and the reader's text.
std::string entries_of(std::string_view body) {
    auto fonts = read_fontsource_fonts(body);
    if (!fonts.ok()) return "error: " + fonts.error().detail;
    std::string out;
    for (const auto& f : *fonts) out += entry_json_text(fontsource_entry(f)) + "\n";
    return out;
}

constexpr const char* kEntryTail = R"("designer":"","free":true,"downloadUrl":"https://cdn.jsdelivr.net/fontsource/fonts/)";

TEST(FontsourceCatalog, ElementsBecomeEntries) {
    auto entry = [](std::string head, std::string url_tail) {
        return R"({"source":"fontsource",)" + head + kEntryTail + url_tail +
               R"(","purchaseUrl":null,"foundry":null,"price":"Free","popularity":0,)"
               R"("licenseUrl":"https://scripts.sil.org/OFL"})" "\n";
    };
    struct Case {
        const char* label;
        std::string body;
        std::string entries;
    };
    const Case cases[] = {
        {"no defSubset and no weights",
         R"([{"id":"abel","family":"Abel","category":"sans-serif","weights":[],"styles":["normal"],"variable":false}])",
         entry(R"("id":"abel","family":"Abel","category":"sans-serif","license":"OFL","weights":[],"styles":["normal"],)"
               R"("isVariable":false,)",
               "abel@latest/latin-400-normal.ttf")},
        {"first weight, not the smallest; subset and licence kept; extra keys ignored",
         R"( [{"id":"x","family":"X","category":"Serif","weights":[700,400],"styles":[],"variable":true,)"
         R"("type":null,"license":"Apache License, Version 2.0","defSubset":"cyrillic","lastModified":"2024"}] )",
         entry(R"("id":"x","family":"X","category":"Serif","license":"Apache License, Version 2.0","weights":[700,400],)"
               R"("styles":[],"isVariable":true,)",
               "x@latest/cyrillic-700-normal.ttf")},
        {"license null is OFL",
         R"([{"id":"y","family":"Y","category":"display","weights":[300],"styles":["italic"],"variable":false,)"
         R"("license":null,"defSubset":null,"type":"google"}])",
         entry(R"("id":"y","family":"Y","category":"display","license":"OFL","weights":[300],"styles":["italic"],)"
               R"("isVariable":false,)",
               "y@latest/latin-300-normal.ttf")},
        {"empty list", "[]", ""},
        {"a string variable fails the whole list",
         R"([{"id":"a","family":"A","category":"c","weights":[],"styles":[],"variable":false},)"
         R"({"id":"b","family":"B","category":"c","weights":[],"styles":[],"variable":"true"}])",
         "error: invalid type: string \"true\", expected a boolean at line 1 column 162"},
        {"a weight out of range",
         R"([{"id":"a","family":"A","category":"c","weights":[4294967296],"styles":[],"variable":false}])",
         "error: invalid value: integer `4294967296`, expected u32 at line 1 column 60"},
        {"a repeated key", R"([{"id":"a","id":"b"}])", "error: duplicate field `id` at line 1 column 16"},
        {"no weights key",
         R"([{"id":"a","family":"A","category":"c","styles":[],"variable":false}])",
         "error: missing field `weights` at line 1 column 68"},
        {"an object", R"({"fonts":[]})", "error: invalid type: map, expected a sequence at line 1 column 1"},
        {"text after it", "[] x", "error: trailing characters at line 1 column 4"},
        {"deeper than the bound", R"([{"x":)" + std::string(100000, '['),
         "error: recursion limit exceeded at line 1 column 133"},
    };
    for (const auto& c : cases) EXPECT_EQ(entries_of(c.body), c.entries) << c.label;
}

}  // namespace
}  // namespace zelk::marketplace
