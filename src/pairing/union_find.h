#pragma once
// Disjoint sets over positions 0..n-1, with path halving and union by rank.
#include <cstdint>
#include <vector>

namespace zelk::pairing {

struct UnionFind {
    std::vector<std::uint32_t> parent;
    std::vector<std::uint32_t> rank;

    explicit UnionFind(std::uint32_t n);
    std::uint32_t find(std::uint32_t x);
    // On equal ranks the root of `a` becomes the parent.
    void unite(std::uint32_t a, std::uint32_t b);
};

}  // namespace zelk::pairing
