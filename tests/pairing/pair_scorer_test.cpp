#include "pairing/pair_scorer.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

namespace zelk::pairing {
namespace {

using Font = db::FontRecord;
using B = PairScoreBreakdown;

// A plain upright sans of weight 400 with a Latin script and no PANOSE data.
Font font(std::string id, std::string family) {
    Font f;
    f.id = std::move(id);
    f.family_name = std::move(family);
    f.subfamily_name = "Regular";
    f.weight_class = 400;
    f.width_class = 5;
    f.x_height_em = 0.5f;
    f.cap_height_em = 0.7f;
    f.script_support = {"Latin"};
    return f;
}

bool has_reason(const PairSuggestion& s, const std::string& reason) {
    const auto& r = s.breakdown.reasons;
    return std::find(r.begin(), r.end(), reason) != r.end();
}

struct TermCase {
    const char* name;
    std::function<void(Font& target, Font& candidate)> setup;
    float B::*term;
    float expected;
    const char* reason;         // must be given; empty: not checked
    const char* absent_reason;  // must not be given; empty: not checked
};

const std::array<std::uint8_t, 10> kPanose{2, 11, 5, 3, 4, 2, 2, 4, 2, 4};

const TermCase kTermCases[] = {
    {"x-height above 0.8", [](Font& t, Font& c) { t.x_height_em = 0.5f; c.x_height_em = 0.52f; }, &B::x_height_score, 1 - 0.04f / 0.3f, "matched x-height", ""},
    {"x-height at 0.6 gives no reason", [](Font& t, Font& c) { t.x_height_em = 0.5f; c.x_height_em = 0.56f; }, &B::x_height_score, 0.6f, "", "matched x-height"},
    {"target x-height 0", [](Font& t, Font&) { t.x_height_em = 0; }, &B::x_height_score, 0.0f, "", "matched x-height"},
    {"candidate x-height far off", [](Font&, Font& c) { c.x_height_em = 2; }, &B::x_height_score, 0.0f, "", "matched x-height"},
    {"serif against sans", [](Font& t, Font&) { t.is_serif = true; t.category = db::FontCategory::Serif; }, &B::complement, 1.0f, "complementary serif/sans", ""},
    {"display complement", [](Font&, Font& c) { c.category = db::FontCategory::Display; }, &B::complement, 0.6f, "", "complementary serif/sans"},
    {"two plain sans", [](Font&, Font&) {}, &B::complement, 0.3f, "", "complementary serif/sans"},
    {"Roboto and Roboto Condensed", [](Font& t, Font& c) { t.family_name = "Roboto"; c.family_name = "Roboto Condensed"; t.panose = c.panose = kPanose; }, &B::superfamily_bonus, 1.0f, "same superfamily", "harmonious proportions"},
    {"Roboto Condensed keeps harmony out", [](Font& t, Font& c) { t.family_name = "Roboto"; c.family_name = "Roboto Condensed"; t.panose = c.panose = kPanose; }, &B::panose_sim, 1.0f, "", "harmonious proportions"},
    {"Source Sans 3 Semibold", [](Font& t, Font& c) { t.family_name = "Source Sans 3"; c.family_name = "Source Sans 3 Semibold"; }, &B::superfamily_bonus, 1.0f, "same superfamily", ""},
    {"style word inside the name", [](Font& t, Font& c) { t.family_name = "Acme"; c.family_name = "ACME Bold Display"; }, &B::superfamily_bonus, 0.0f, "", "same superfamily"},
    {"same vendor id", [](Font& t, Font& c) { t.vendor_id = c.vendor_id = "GOOG"; }, &B::superfamily_bonus, 0.3f, "same foundry", ""},
    {"vendor id made of blanks", [](Font& t, Font& c) { t.vendor_id = c.vendor_id = "  \t "; }, &B::superfamily_bonus, 0.0f, "", "same foundry"},
    {"vendor id differs in case", [](Font& t, Font& c) { t.vendor_id = "GOOG"; c.vendor_id = "goog"; }, &B::superfamily_bonus, 0.0f, "", "same foundry"},
    {"candidate heavier by 200", [](Font& t, Font& c) { t.weight_class = 400; c.weight_class = 600; }, &B::weight_contrast, 0.25f, "", "good weight contrast"},
    {"candidate heavier by 100", [](Font& t, Font& c) { t.weight_class = 400; c.weight_class = 500; }, &B::weight_contrast, 0.0f, "", "good weight contrast"},
    {"candidate lighter by 400", [](Font& t, Font& c) { t.weight_class = 700; c.weight_class = 300; }, &B::weight_contrast, 0.75f, "good weight contrast", ""},
    {"PANOSE all equal and at least 2", [](Font& t, Font& c) { t.panose = c.panose = kPanose; }, &B::panose_sim, 1.0f, "harmonious proportions", ""},
    {"PANOSE all below 2", [](Font& t, Font& c) { t.panose.fill(1); c.panose = kPanose; }, &B::panose_sim, 0.0f, "", "harmonious proportions"},
    {"PANOSE one digit taking part", [](Font& t, Font& c) { t.panose[0] = 2; c.panose[0] = 4; }, &B::panose_sim, 1 - 2.0f / 5, "", "harmonious proportions"},
    {"PANOSE apart by more than the range", [](Font& t, Font& c) { t.panose[9] = 2; c.panose[9] = 16; }, &B::panose_sim, 1 - 14.0f / 7, "", ""},
    {"two heavy italics", [](Font& t, Font& c) { t.is_italic = c.is_italic = true; t.weight_class = 900; c.weight_class = 801; }, &B::penalty, 0.4f, "", ""},
    {"mono against proportional", [](Font&, Font& c) { c.is_mono = true; }, &B::penalty, 0.1f, "", ""},
    {"no shared script", [](Font&, Font& c) { c.script_support = {"Cyrillic"}; }, &B::coverage_score, 0.0f, "", ""},
    {"empty script list", [](Font& t, Font&) { t.script_support.clear(); }, &B::coverage_score, 0.0f, "", ""},
    {"one shared script", [](Font&, Font& c) { c.script_support = {"Greek", "Latin"}; }, &B::coverage_score, 1.0f, "", ""},
    {"built-in pair", [](Font& t, Font& c) { t.family_name = "Roboto"; c.family_name = "Roboto Slab"; }, &B::cooccur_boost, 0.6f + 0.4f * 0.5f, "commonly paired", ""},
    {"unknown pair", [](Font&, Font&) {}, &B::cooccur_boost, 0.0f, "", "commonly paired"},
};

class PairTerms : public ::testing::TestWithParam<TermCase> {};

TEST_P(PairTerms, TermAndReason) {
    const auto& c = GetParam();
    Font target = font("t", "Alpha"), candidate = font("c", "Beta");
    c.setup(target, candidate);
    auto s = score_pair_candidate(target, candidate, 0.5f, PairContext::General);
    EXPECT_FLOAT_EQ(s.breakdown.*c.term, c.expected);
    const auto given = testing::PrintToString(s.breakdown.reasons);
    if (*c.reason) {
        EXPECT_TRUE(has_reason(s, c.reason)) << given;
    }
    if (*c.absent_reason) {
        EXPECT_FALSE(has_reason(s, c.absent_reason)) << given;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PairTerms, ::testing::ValuesIn(kTermCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(PairScore, ReasonsComeInStepOrder) {
    Font t = font("t", "Roboto"), c = font("c", "Roboto Slab");
    t.is_serif = true;
    t.vendor_id = c.vendor_id = "GOOG";
    t.panose = c.panose = kPanose;
    t.x_height_em = c.x_height_em = 0.2f;
    t.cap_height_em = c.cap_height_em = 0.3f;
    c.weight_class = 900;
    // High contrast: small feature values count as different enough for a perceptual match.
    auto s = score_pair_candidate(t, c, 1.0f, PairContext::General);
    EXPECT_EQ(s.breakdown.reasons, (std::vector<std::string>{"matched x-height", "complementary serif/sans",
                                                             "same foundry", "good weight contrast",
                                                             "harmonious proportions", "commonly paired",
                                                             "perceptual match"}));
}

TEST(PairScore, NoSharedScriptLeavesOnlyThePerceptualShare) {
    Font t = font("t", "Alpha"), c = font("c", "Beta");
    t.is_serif = true;
    c.script_support = {"Arabic"};
    auto s = score_pair_candidate(t, c, 0.5f, PairContext::General);
    EXPECT_GT(s.breakdown.perceptual, 0.0f);
    EXPECT_FLOAT_EQ(s.score, 0.15f * s.breakdown.perceptual);
}

// 0.85 base + 0.15 perceptual, from the terms of one scoring.
float s1_of(const B& b) {
    const float base = std::clamp(0.25f * b.x_height_score + 0.2f * b.complement + 0.2f * b.superfamily_bonus +
                                      0.15f * b.weight_contrast + 0.1f * b.panose_sim + 0.1f * b.cooccur_boost - b.penalty,
                                  0.0f, 1.0f);
    return 0.85f * base + 0.15f * b.perceptual;
}

TEST(PairScore, ContrastBlendsTowardComplementOrProportions) {
    Font t = font("t", "Alpha"), c = font("c", "Beta");
    t.is_serif = true;
    t.panose = kPanose;
    c.panose = kPanose;
    c.panose[1] = 5;
    c.weight_class = 700;
    const auto middle = score_pair_candidate(t, c, 0.5f, PairContext::General);
    EXPECT_FLOAT_EQ(middle.score, s1_of(middle.breakdown));
    const auto high = score_pair_candidate(t, c, 1.0f, PairContext::General);
    const B& h = high.breakdown;
    EXPECT_FLOAT_EQ(high.score, 0.3f * (0.5f * h.complement + 0.5f * h.weight_contrast) + 0.7f * s1_of(h));
    const auto low = score_pair_candidate(t, c, 0.0f, PairContext::General);
    EXPECT_FLOAT_EQ(low.score, 0.3f * low.breakdown.panose_sim + 0.7f * s1_of(low.breakdown));
    // Contrast also decides what the perceptual term rewards.
    EXPECT_NE(h.perceptual, low.breakdown.perceptual);
}

// An italic serif of weight 250 with high contrast: elegant, traditional, delicate and formal.
Font formal_candidate() {
    Font c = font("c", "Beta");
    c.is_serif = true;
    c.category = db::FontCategory::Serif;
    c.is_italic = true;
    c.weight_class = 250;
    c.panose[4] = 8;
    return c;
}

TEST(PairScore, ContextTextDecidesTheFitReason) {
    const struct {
        const char* context;
        const char* reason;  // empty: no "fits" reason
    } cases[] = {{"wedding", "fits Wedding / Formal"}, {"Wedding", ""}, {"general", ""}, {"", ""}, {"poster", ""}};
    const Font t = font("t", "Alpha");
    const Font c = formal_candidate();
    const float general = score_pair_candidate(t, c, 0.5f, PairContext::General).score;
    for (const auto& k : cases) {
        auto s = score_pair_candidate(t, c, 0.5f, pair_context_from_text(k.context));
        auto fits = std::find_if(s.breakdown.reasons.begin(), s.breakdown.reasons.end(),
                                 [](const std::string& r) { return r.starts_with("fits"); });
        if (*k.reason) {
            ASSERT_NE(fits, s.breakdown.reasons.end()) << k.context;
            EXPECT_EQ(*fits, k.reason);
            EXPECT_EQ(fits + 1, s.breakdown.reasons.end()) << "the context reason comes last";
            EXPECT_NE(s.score, general);
        } else {
            EXPECT_EQ(fits, s.breakdown.reasons.end()) << k.context;
        }
    }
    EXPECT_EQ(score_pair_candidate(t, c, 0.5f, pair_context_from_text("Wedding")).score, general);
}

TEST(RankPairs, SkipsTheTargetKeepsNameOrderOnTiesAndTruncates) {
    const Font target = font("t", "Alpha");
    std::vector<Font> pool;
    for (const char* id : {"a", "t", "b", "c", "d"}) pool.push_back(font(id, std::string("Beta ") + id));
    pool[3].is_serif = true;  // "c" complements the target and ranks first
    std::vector<std::string> order;
    for (const auto& s : rank_pair_candidates(target, pool, 0.5f, 10, PairContext::General)) order.push_back(s.font_id);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(rank_pair_candidates(target, pool, 0.5f, 2, PairContext::General).size(), 2u);
    EXPECT_TRUE(rank_pair_candidates(target, pool, 0.5f, 0, PairContext::General).empty());
    EXPECT_TRUE(rank_pair_candidates(target, {target}, 0.5f, 10, PairContext::General).empty());
}

TEST(RankPairs, OneRowAFamilyByItsBestFaceNeverTheTargetsFamilyFileOrOtherScripts) {
    Font target = font("t", "Alpha Serif");
    target.sha256 = "t";
    target.is_serif = true;
    std::vector<Font> pool;
    auto add = [&](const char* id, const char* family, auto change) {
        Font f = font(id, family);
        f.sha256 = id;
        change(f);
        pool.push_back(f);
    };
    add("alpha-bold", "Alpha Serif", [](Font& f) { f.weight_class = 700; });
    add("alpha-spaced", "alpha  serif", [](Font&) {});
    add("t#1", "Alpha Serif Caption", [](Font& f) { f.sha256 = "t"; });
    add("beta-light", "Beta Sans", [](Font& f) { f.weight_class = 300; });
    add("beta-black", "Beta Sans", [](Font& f) { f.weight_class = 900; });
    add("telugu", "Gamma Telugu", [](Font& f) { f.script_support = {"Telugu"}; });
    add("symbols", "Delta Symbols", [](Font& f) { f.script_support.clear(); });
    add("greek", "Epsilon", [](Font& f) { f.script_support = {"Greek", "Latin"}; });
    std::vector<std::string> order;
    for (const auto& s : rank_pair_candidates(target, pool, 0.5f, 10, PairContext::General)) order.push_back(s.font_id);
    // The black face contrasts more in weight than the light one: it stands for Beta Sans.
    EXPECT_EQ(order, (std::vector<std::string>{"beta-black", "greek"}));
    ASSERT_EQ(rank_pair_candidates(target, pool, 0.5f, 1, PairContext::General).size(), 1u);
    // A target that lists no script (a symbol font) is offered partners of any script.
    target.script_support.clear();
    order.clear();
    for (const auto& s : rank_pair_candidates(target, pool, 0.5f, 10, PairContext::General)) order.push_back(s.family_name);
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<std::string>{"Beta Sans", "Delta Symbols", "Epsilon", "Gamma Telugu"}));
}

TEST(SuperfamilyBaseName, StyleWordsAndBlanksGo) {
    const struct {
        const char* family;
        const char* base;
    } cases[] = {
        {"Roboto Condensed Bold", "roboto"},  {"Source Sans 3 Semibold", "sourcesans3"},
        {"Open Sans", "opensans"},            {"Inter Black Italic", "inter"},
        {"Boldonse", "boldonse"},              {"Noto\u00a0Sans Narrow", "notosans"},
        {"Bold", "bold"},                      {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(superfamily_base_name(c.family), c.base) << c.family;
}

TEST(PairSuggestionJson, KeysInOrderAndShortFloats) {
    PairSuggestion s{"id1", "Alpha", "Bold", db::FontCategory::Serif, 0.1f, {}};
    s.breakdown.penalty = 0.4f;
    s.breakdown.reasons = {"same foundry"};
    EXPECT_EQ(to_json(s).dump(),
              R"({"fontId":"id1","familyName":"Alpha","subfamilyName":"Bold","category":"serif","score":0.1,)"
              R"("breakdown":{"xHeightScore":0.0,"complement":0.0,"superfamilyBonus":0.0,"weightContrast":0.0,)"
              R"("panoseSim":0.0,"cooccurBoost":0.0,"perceptual":0.0,"penalty":0.4,"coverageScore":0.0,)"
              R"("reasons":["same foundry"]}})");
}

}  // namespace
}  // namespace zelk::pairing
