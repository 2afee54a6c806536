#include "pairing/partner_rules.h"

#include <gtest/gtest.h>

namespace zelk::pairing {
namespace {

using Font = db::FontRecord;

Font font(std::string family, std::string hash, std::vector<std::string> scripts) {
    Font f;
    f.family_name = std::move(family);
    f.sha256 = std::move(hash);
    f.id = f.sha256;
    f.script_support = std::move(scripts);
    return f;
}

TEST(PartnerRules, WhatMayBeOfferedBesideAnAnchor) {
    const Font serif = font("Liberation Serif", "aa", {"latin", "greek", "cyrillic"});
    const Font symbols = font("Symbols", "bb", {});
    const Font nameless = font("", "cc", {"latin"});
    const struct {
        const char* name;
        const Font& anchor;
        Font candidate;
        bool offered;
    } cases[] = {
        {"another face of the family", serif, font("Liberation Serif", "a2", {"latin"}), false},
        {"the family spelled otherwise", serif, font(" liberation\u00a0SERIF ", "a3", {"latin"}), false},
        {"another face of the anchor's file", serif, font("Liberation Serif Caption", "aa", {"latin"}), false},
        {"another family sharing a script", serif, font("DejaVu Sans", "dd", {"latin", "arabic"}), true},
        {"another family sharing a later script", serif, font("Noto Sans Greek", "ee", {"greek"}), true},
        {"no script in common", serif, font("Noto Sans Telugu", "ff", {"telugu"}), false},
        {"no script at all", serif, font("Dingbats", "gg", {}), false},
        {"an anchor without scripts lets any through", symbols, font("Noto Sans Telugu", "ff", {"telugu"}), true},
        {"an anchor without scripts, its own family", symbols, font("Symbols", "b2", {"latin"}), false},
        {"a nameless anchor is no family", nameless, font("", "c2", {"latin"}), true},
        {"a nameless anchor keeps its file", nameless, font("Other", "cc", {"latin"}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(may_offer(anchors_of(c.anchor), c.candidate), c.offered) << c.name;
    }
}

TEST(PartnerRules, SeveralAnchorsPoolTheirFamiliesFilesAndScripts) {
    const Font latin = font("Alder", "aa", {"latin"});
    const Font arabic = font("Amiri", "bb", {"arabic"});
    const Font* seeds[] = {&latin, &arabic};
    const Anchors anchors = anchors_of(seeds);
    EXPECT_FALSE(may_offer(anchors, font("Amiri", "b2", {"arabic"})));
    EXPECT_FALSE(may_offer(anchors, font("Other", "aa", {"latin"})));
    EXPECT_TRUE(may_offer(anchors, font("Noto Naskh Arabic", "cc", {"arabic"})));
    EXPECT_TRUE(may_offer(anchors, font("Birch", "dd", {"latin"})));
    EXPECT_FALSE(may_offer(anchors, font("Noto Sans Thai", "ee", {"thai"})));
}

TEST(PartnerRules, BestRowOfEachFamilyThenTheLimit) {
    struct Row {
        std::string family_name;
        int rank;
    };
    const std::vector<Row> rows = {{"Alpha", 1}, {"ALPHA", 2}, {"Beta", 3}, {"", 4}, {"", 5}, {"al pha", 6}, {"Gamma", 7}};
    const struct {
        std::size_t limit;
        std::vector<int> kept;
    } cases[] = {{10, {1, 3, 4, 5, 7}}, {3, {1, 3, 4}}, {1, {1}}, {0, {}}};
    for (const auto& c : cases) {
        auto kept = rows;
        keep_best_of_each_family(kept, c.limit);
        std::vector<int> ranks;
        for (const auto& r : kept) ranks.push_back(r.rank);
        EXPECT_EQ(ranks, c.kept) << c.limit;
    }
}

}  // namespace
}  // namespace zelk::pairing
