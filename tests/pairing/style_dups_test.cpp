#include "pairing/style_dups.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

namespace zelk::pairing {
namespace {

// A face whose hand-crafted vector is (x, cap) in two components and zero elsewhere.
db::FontRecord face(std::string family, float x, float cap) {
    db::FontRecord f;
    f.family_name = std::move(family);
    f.x_height_em = x;
    f.cap_height_em = cap;
    return f;
}

db::FontRecord at_degrees(std::string family, double deg) {
    double r = deg * M_PI / 180.0;
    return face(std::move(family), static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)));
}

FamilyVectorLookup no_vectors() {
    return [](std::string_view) { return std::optional<std::vector<float>>(); };
}

FamilyVectorLookup vectors(std::map<std::string, std::vector<float>, std::less<>> table) {
    return [table = std::move(table)](std::string_view family) -> std::optional<std::vector<float>> {
        auto it = table.find(family);
        if (it == table.end()) return std::nullopt;
        return it->second;
    };
}

TEST(StyleClusters, SimilarityJoinsTransitively) {
    // A-B and B-C are 15 degrees apart (cosine 0.966), A-C 30 degrees (0.866).
    std::vector<db::FontRecord> fonts = {at_degrees("A", 0), at_degrees("B", 15), at_degrees("C", 30)};
    auto clusters = style_clusters(fonts, no_vectors());
    ASSERT_EQ(clusters.size(), 1u);
    EXPECT_EQ(clusters[0].members, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(StyleClusters, ThresholdAndEmptyVectors) {
    struct Case {
        const char* name;
        std::vector<db::FontRecord> fonts;
        std::size_t clusters;
    };
    const Case cases[] = {
        {"21 degrees apart pairs", {at_degrees("A", 0), at_degrees("B", 21)}, 1},
        {"22 degrees apart does not", {at_degrees("A", 0), at_degrees("B", 22)}, 0},
        {"all-zero vectors never pair", {face("A", 0, 0), face("B", 0, 0)}, 0},
        {"a single font is no group", {face("A", 1, 1)}, 0},
        {"no fonts", {}, 0},
        {"NaN never pairs", {face("A", NAN, 1), face("B", NAN, 1)}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(style_clusters(c.fonts, no_vectors()).size(), c.clusters) << c.name;
}

TEST(StyleClusters, KeyIsTheLongestFamilyLaterWinningTies) {
    std::vector<db::FontRecord> fonts = {face("Inter Display", 1, 1), face("Inter", 1, 1)};
    EXPECT_EQ(style_clusters(fonts, no_vectors())[0].key, "Inter Display");
    fonts = {face("Abc", 1, 1), face("Xyz", 1, 1), face("Q", 1, 1)};
    EXPECT_EQ(style_clusters(fonts, no_vectors())[0].key, "Xyz");
}

TEST(StyleClusters, LargestClusterFirst) {
    std::vector<db::FontRecord> fonts = {face("Small", 1, 0), face("Small", 1, 0), face("Big", 0, 1),
                                         face("Big", 0, 1), face("Big", 0, 1)};
    auto clusters = style_clusters(fonts, no_vectors());
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].key, "Big");
    EXPECT_EQ(clusters[0].members, (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_EQ(clusters[1].members, (std::vector<std::size_t>{0, 1}));
}

TEST(StyleClusters, FamilyVectorsAreComparedOnlyWithEachOther) {
    // Hand-crafted vectors of all four are identical; only the family vectors decide.
    std::vector<db::FontRecord> fonts = {face("Inter", 1, 1), face("Inter", 1, 1), face("Roboto", 1, 1),
                                         face("Plain", 1, 1), face("Other", 1, 1)};
    auto lookup = vectors({{"Inter", {1, 0, 0}}, {"Roboto", {0, 1}}});
    auto clusters = style_clusters(fonts, lookup);
    ASSERT_EQ(clusters.size(), 2u);
    EXPECT_EQ(clusters[0].members, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(clusters[1].members, (std::vector<std::size_t>{3, 4}));
}

TEST(StyleClusters, FamilyVectorsOfDifferentLengths) {
    // The dot product runs over the shorter length, the norms over each whole vector.
    std::vector<db::FontRecord> fonts = {face("A", 0, 0), face("B", 0, 0), face("Empty", 0, 0)};
    auto close = vectors({{"A", {1, 1}}, {"B", {1, 1, 0.3f}}, {"Empty", {}}});
    EXPECT_EQ(style_clusters(fonts, close).size(), 1u);
    auto far = vectors({{"A", {1, 1}}, {"B", {1, 1, 1}}, {"Empty", {}}});  // 2 / (sqrt2 * sqrt3) = 0.816
    EXPECT_TRUE(style_clusters(fonts, far).empty());
}

}  // namespace
}  // namespace zelk::pairing
