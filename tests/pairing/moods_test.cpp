#include "pairing/moods.h"

#include <map>

#include <gtest/gtest.h>

namespace zelk::pairing {
namespace {

using Scores = std::map<std::string, float>;
using db::FontCategory;

struct Case {
    const char* name;
    FontCategory category;
    int weight;
    bool italic;
    int contrast;    // PANOSE digit 4
    int letterform;  // PANOSE digit 7
    float x_height;
    Scores expected;
};

db::FontRecord font_of(const Case& c) {
    db::FontRecord f;
    f.category = c.category;
    f.weight_class = static_cast<std::uint16_t>(c.weight);
    f.is_italic = c.italic;
    f.panose[4] = static_cast<std::uint8_t>(c.contrast);
    f.panose[7] = static_cast<std::uint8_t>(c.letterform);
    f.x_height_em = c.x_height;
    return f;
}

Scores as_map(const MoodScores& scores) {
    Scores out;
    for (const auto& [label, score] : scores) out.emplace(label, score);
    return out;
}

const Case kCases[] = {
    {"upright serif", FontCategory::Serif, 400, false, 0, 0, 0.45f,
     {{"readable", 0.8f}, {"traditional", 0.7f}, {"classic", 0.7f}, {"elegant", 0.6f}, {"serious", 0.6f}}},
    {"serif with a tall x-height", FontCategory::Serif, 400, false, 0, 0, 0.5f,
     {{"readable", 1.0f}, {"traditional", 0.7f}, {"classic", 0.7f}, {"elegant", 0.6f}, {"serious", 0.6f}}},
    {"light italic script", FontCategory::Handwriting, 250, true, 0, 0, 0.4f,
     {{"friendly", 0.8f}, {"casual", 0.7f}, {"fun", 0.6f}, {"elegant", 0.6f}, {"delicate", 0.8f}}},
    {"heavy display", FontCategory::Display, 800, false, 0, 0, 0.4f,
     {{"distinctive", 0.8f}, {"bold", 0.8f}, {"impactful", 0.7f}}},
    {"italic high-contrast serif", FontCategory::Serif, 400, true, 8, 0, 0.45f,
     {{"readable", 0.8f}, {"traditional", 0.7f}, {"classic", 0.7f}, {"elegant", 0.8f}, {"serious", 0.6f},
      {"formal", 0.6f}}},
    {"rounded sans", FontCategory::SansSerif, 400, false, 0, 6, 0.45f,
     {{"modern", 0.7f}, {"clean", 0.7f}, {"neutral", 0.6f}, {"technical", 0.5f}, {"readable", 0.3f},
      {"rounded", 0.7f}, {"friendly", 0.3f}}},
    {"bold monospace", FontCategory::Monospace, 700, false, 0, 0, 0.4f,
     {{"technical", 0.9f}, {"bold", 0.8f}, {"neutral", 0.7f}, {"modern", 0.6f}, {"impactful", 0.4f}}},
    {"weight 301 is the middle band", FontCategory::Display, 301, false, 0, 0, 0.4f,
     {{"distinctive", 0.8f}, {"bold", 0.6f}, {"impactful", 0.7f}, {"readable", 0.3f}}},
    {"weight 300 is light", FontCategory::Display, 300, false, 0, 0, 0.4f,
     {{"distinctive", 0.8f}, {"bold", 0.6f}, {"impactful", 0.7f}, {"delicate", 0.8f}, {"elegant", 0.3f}}},
    {"weight 700 is heavy", FontCategory::SansSerif, 700, false, 0, 0, 0.4f,
     {{"modern", 0.7f}, {"clean", 0.7f}, {"neutral", 0.6f}, {"technical", 0.5f}, {"bold", 0.8f},
      {"impactful", 0.4f}}},
    {"x-height 0.48 adds nothing", FontCategory::Display, 400, false, 0, 0, 0.48f,
     {{"distinctive", 0.8f}, {"bold", 0.6f}, {"impactful", 0.7f}, {"readable", 0.3f}}},
    {"contrast 7 is formal", FontCategory::Display, 400, false, 7, 0, 0.4f,
     {{"distinctive", 0.8f}, {"bold", 0.6f}, {"impactful", 0.7f}, {"readable", 0.3f}, {"formal", 0.6f},
      {"elegant", 0.4f}}},
};

class HeuristicMoods : public ::testing::TestWithParam<Case> {};

TEST_P(HeuristicMoods, ScoresOfEachLabel) {
    const auto scores = heuristic_moods(font_of(GetParam()));
    const Scores got = as_map(scores);
    ASSERT_EQ(got.size(), GetParam().expected.size());
    for (const auto& [label, score] : GetParam().expected) EXPECT_FLOAT_EQ(got.at(label), score) << label;
}

TEST_P(HeuristicMoods, HighestFirstEachOnceAtLeastThree) {
    const auto scores = heuristic_moods(font_of(GetParam()));
    EXPECT_GE(scores.size(), 3u);
    EXPECT_EQ(as_map(scores).size(), scores.size());
    for (std::size_t i = 1; i < scores.size(); ++i) EXPECT_GE(scores[i - 1].second, scores[i].second);
}

INSTANTIATE_TEST_SUITE_P(Cases, HeuristicMoods, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
                             return name;
                         });

TEST(HeuristicMoodsOrder, EqualScoresKeepTheOrderTheyFirstAppeared) {
    const auto scores = heuristic_moods(font_of(kCases[0]));
    std::vector<std::string> labels;
    for (const auto& [label, score] : scores) labels.push_back(label);
    EXPECT_EQ(labels, (std::vector<std::string>{"readable", "traditional", "classic", "elegant", "serious"}));
}

}  // namespace
}  // namespace zelk::pairing
