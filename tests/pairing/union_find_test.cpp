#include "pairing/union_find.h"

#include <gtest/gtest.h>

namespace zelk::pairing {
namespace {

TEST(UnionFind, EqualRanksPutTheFirstRootOnTop) {
    UnionFind uf(4);
    uf.unite(1, 0);
    EXPECT_EQ(uf.find(0), 1u);
    EXPECT_EQ(uf.rank[1], 1u);
    // Lower rank goes under higher, whichever side it is on.
    uf.unite(2, 0);
    EXPECT_EQ(uf.find(2), 1u);
    EXPECT_EQ(uf.rank[1], 1u);
    uf.unite(3, 3);
    EXPECT_EQ(uf.find(3), 3u);
}

TEST(UnionFind, ChainsJoinTransitively) {
    UnionFind uf(1000);
    for (std::uint32_t i = 0; i + 1 < 1000; i += 2) uf.unite(i, i + 1);
    for (std::uint32_t i = 1; i + 1 < 1000; i += 2) uf.unite(i, i + 1);
    auto root = uf.find(0);
    for (std::uint32_t i = 0; i < 1000; ++i) EXPECT_EQ(uf.find(i), root);
    for (std::uint32_t i = 0; i < 1000; ++i) EXPECT_LE(uf.rank[i], 10u);
}

}  // namespace
}  // namespace zelk::pairing
