#include "pairing/union_find.h"

#include <numeric>

namespace zelk::pairing {

UnionFind::UnionFind(std::uint32_t n) : parent(n), rank(n, 0) { std::iota(parent.begin(), parent.end(), 0u); }

std::uint32_t UnionFind::find(std::uint32_t x) {
    while (parent[x] != x) {
        parent[x] = parent[parent[x]];
        x = parent[x];
    }
    return x;
}

void UnionFind::unite(std::uint32_t a, std::uint32_t b) {
    auto ra = find(a);
    auto rb = find(b);
    if (ra == rb) return;
    if (rank[ra] < rank[rb]) {
        parent[ra] = rb;
    } else if (rank[ra] > rank[rb]) {
        parent[rb] = ra;
    } else {
        parent[rb] = ra;
        ++rank[ra];
    }
}

}  // namespace zelk::pairing
