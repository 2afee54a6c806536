#include "pairing/cooccur_embed.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

#include "base/logging.h"
#include "pairing/family_key.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::pairing::cooccur_embed {
namespace {

CooccurrenceMap graph_of(const std::vector<std::tuple<std::string, std::string, float>>& pairs) {
    CooccurrenceMap map;
    for (const auto& [a, b, w] : pairs) {
        map[a].emplace_back(b, w);
        map[b].emplace_back(a, w);
    }
    return map;
}

void rebuild_from(const CooccurrenceMap& map) { rebuild_spectral_embedding_from({&map}); }

TEST(JacobiEigen, TwoByTwo) {
    const auto e = jacobi_eigen({1.0f, -0.5f, -0.5f, 1.0f}, 2);
    EXPECT_NEAR(e.values[0], 0.5f, 1e-6);
    EXPECT_NEAR(e.values[1], 1.5f, 1e-6);
    const float r = 1.0f / std::sqrt(2.0f);
    // Columns: (1, 1)/sqrt2 and (-1, 1)/sqrt2.
    EXPECT_NEAR(e.vectors[0], r, 1e-6);
    EXPECT_NEAR(e.vectors[2], r, 1e-6);
    EXPECT_NEAR(e.vectors[1], -r, 1e-6);
    EXPECT_NEAR(e.vectors[3], r, 1e-6);
}

// The embedding a full decomposition of the dense normalised Laplacian gives: per family, the
// eigenvectors of the 2nd to 65th smallest eigenvalues, with those eigenvalues.
std::pair<std::vector<float>, std::unordered_map<std::string, std::vector<float>>> dense_embedding(
    const std::vector<std::string>& names, const std::vector<float>& w) {
    const std::size_t n = names.size();
    std::vector<float> root(n), l(n * n);
    for (std::size_t i = 0; i < n; ++i) root[i] = std::sqrt(std::accumulate(w.begin() + i * n, w.begin() + (i + 1) * n, 0.0f));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            l[i * n + j] = (i == j ? 1.0f : 0.0f) - (root[i] > 0 && root[j] > 0 ? w[i * n + j] / (root[i] * root[j]) : 0.0f);
    const Eigen e = jacobi_eigen(l, n);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return e.values[a] < e.values[b]; });
    std::vector<float> values;
    for (std::size_t c = 1; c <= kDimensions; ++c) values.push_back(e.values[order[c]]);
    std::unordered_map<std::string, std::vector<float>> vectors;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 1; c <= kDimensions; ++c) vectors[names[i]].push_back(e.vectors[i * n + order[c]]);
    return {values, vectors};
}

TEST(SpectralEmbedding, MatchesAFullDenseDecompositionUpToRotationsWithinTies) {
    // 150 families in a ring with random chords (more than the solver's block, so it iterates),
    // and ten families apart whose one pair weighs nothing (eigenvalue 1, ten times).
    constexpr std::size_t kJoined = 150, kFamilies = 160;
    std::mt19937 random(11);
    std::uniform_real_distribution<float> weight(0.1f, 1.0f);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < kFamilies; ++i) names.push_back("family " + std::to_string(i));
    std::vector<float> w(kFamilies * kFamilies, 0.0f);
    std::vector<std::tuple<std::string, std::string, float>> pairs;
    auto link = [&](std::size_t i, std::size_t j, float x) {
        pairs.emplace_back(names[i], names[j], x);
        w[i * kFamilies + j] = w[j * kFamilies + i] = std::max(w[i * kFamilies + j], x);
    };
    for (std::size_t i = 0; i < kJoined; ++i) {
        link(i, (i + 1) % kJoined, weight(random));
        for (int k = 0; k < 3; ++k) link(i, random() % kJoined, weight(random));
    }
    for (std::size_t i = kJoined; i < kFamilies; ++i) link(i, i, -1.0f);
    rebuild_from(graph_of(pairs));
    const auto map = spectral_snapshot();
    const auto [values, expected] = dense_embedding(names, w);
    ASSERT_EQ(map.size(), kFamilies);
    // Normalised names are the keys; these names are already normal.
    for (std::size_t first = 0; first < kDimensions;) {
        std::size_t end = first + 1;
        while (end < kDimensions && values[end] - values[end - 1] < 1e-4f) ++end;
        if (end == kDimensions && values[end - 1] > 0.999f) break;  // a tie may run past the cut
        double worst = 0.0;
        for (const auto& a : names) {
            for (const auto& b : names) {
                double e = 0.0, got = 0.0;
                for (std::size_t c = first; c < end; ++c) {
                    e += expected.at(a)[c] * expected.at(b)[c];
                    got += map.at(normalize_family(a))[c] * map.at(normalize_family(b))[c];
                }
                worst = std::max(worst, std::fabs(e - got));
            }
        }
        EXPECT_LT(worst, 2e-3) << "eigenvalues " << first << ".." << end - 1 << " from " << values[first];
        first = end;
    }
}

TEST(SpectralEmbedding, TwoPairedFamiliesAreOpposite) {
    rebuild_from(graph_of({{"twoa", "twob", 1.0f}}));
    const auto map = spectral_snapshot();
    ASSERT_EQ(map.size(), 2u);
    const float a = map.at("twoa")[0], b = map.at("twob")[0];
    EXPECT_NEAR(std::fabs(a), 1.0f / std::sqrt(2.0f), 1e-6);
    EXPECT_NEAR(a, -b, 1e-6);
    for (std::size_t i = 1; i < kDimensions; ++i) EXPECT_EQ(map.at("twoa")[i], 0.0f);
    EXPECT_NEAR(spectral_similarity("TwoA", "two b"), 0.0f, 1e-6);
}

TEST(SpectralEmbedding, OneSelfPairedFamilyHasZerosAndHalfSimilarity) {
    rebuild_from(graph_of({{"solo", "solo", 0.7f}}));
    const auto map = spectral_snapshot();
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("solo"), SpectralVector{});
    EXPECT_FLOAT_EQ(spectral_similarity("solo", "solo"), 0.5f);
    EXPECT_FLOAT_EQ(spectral_similarity("solo", "elsewhere"), 0.5f);
}

TEST(SpectralEmbedding, SameOppositeAndOrthogonalVectors) {
    // Two separate pairs: the two pairs' vectors lie in different components.
    rebuild_from(graph_of({{"p1", "p2", 1.0f}, {"q1", "q2", 1.0f}}));
    const auto map = spectral_snapshot();
    auto cosine = [&](const char* a, const char* b) {
        float dot = 0, na = 0, nb = 0;
        for (std::size_t i = 0; i < kDimensions; ++i) {
            dot += map.at(a)[i] * map.at(b)[i];
            na += map.at(a)[i] * map.at(a)[i];
            nb += map.at(b)[i] * map.at(b)[i];
        }
        return dot / std::sqrt(na * nb);
    };
    for (const auto& [a, b] : {std::pair{"p1", "p2"}, {"p1", "q1"}, {"p1", "q2"}, {"q1", "q2"}, {"p2", "q1"}}) {
        EXPECT_NEAR(spectral_similarity(a, b), (cosine(a, b) + 1.0f) * 0.5f, 1e-6) << a << " " << b;
    }
    EXPECT_NEAR(spectral_similarity("p1", "p1"), 1.0f, 1e-6);
    EXPECT_NEAR(spectral_similarity("p1", "q1"), 0.5f, 1e-6);
}

TEST(SpectralEmbedding, BuiltinTableGivesOneVectorPerTableFamily) {
    rebuild_spectral_embedding_from({&builtin_cooccurrence_map()});
    const auto map = spectral_snapshot();
    ASSERT_EQ(map.size(), builtin_cooccurrence_map().size());
    for (const auto& [family, list] : builtin_cooccurrence_map()) EXPECT_TRUE(map.contains(family)) << family;
    EXPECT_FALSE(map.contains(normalize_family("Nowhere Grotesk")));
    EXPECT_FLOAT_EQ(spectral_similarity("Nowhere Grotesk", "Roboto"), 0.5f);
    EXPECT_NE(spectral_similarity("Roboto", "Roboto Slab"), 0.5f);
    // 72 families: 64 informative components, so no vector ends in a run of forced zeros only.
    std::size_t nonzero_last = 0;
    for (const auto& [family, v] : map) nonzero_last += v[kDimensions - 1] != 0.0f;
    EXPECT_GT(nonzero_last, 0u);
}

TEST(SpectralEmbedding, AnEmptyGraphKeepsTheVectors) {
    rebuild_from(graph_of({{"keepa", "keepb", 1.0f}}));
    rebuild_from({});
    EXPECT_EQ(spectral_snapshot().size(), 2u);
}

TEST(SpectralEmbedding, MoreThanMaxFamiliesKeepsTheBestConnectedAndLogsBothCounts) {
    test::TempDir dir;
    base::init_logging({.log_dir = dir.path(), .to_stdout = false});
    // 1,600 self-paired families and one hub with three neighbours: the hub and its neighbours
    // (two neighbours each, themselves included) rank first.
    std::vector<std::tuple<std::string, std::string, float>> pairs;
    for (int i = 0; i < 1600; ++i) pairs.emplace_back("f" + std::to_string(i), "f" + std::to_string(i), 1.0f);
    for (int i = 0; i < 3; ++i) pairs.emplace_back("hub", "f" + std::to_string(1000 + i), 1.0f);
    pairs.emplace_back("hub", "hub", 1.0f);
    rebuild_from(graph_of(pairs));
    base::flush_logs();
    const std::string log = test::read_all(dir / std::string(base::kLogFileName));
    base::init_logging({.log_dir = {}, .to_stdout = false});
    EXPECT_NE(log.find("rebuilt spectral embedding for 1500 of 1601 families (capped at MAX_FAMILIES=1500)"),
              std::string::npos)
        << log;
    const auto map = spectral_snapshot();
    EXPECT_EQ(map.size(), MAX_FAMILIES);
    for (const char* family : {"hub", "f1000", "f1001", "f1002"}) EXPECT_TRUE(map.contains(family)) << family;
}

}  // namespace
}  // namespace zelk::pairing::cooccur_embed
