#include "pairing/lowest_eigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include <gtest/gtest.h>

namespace zelk::pairing {
namespace {

struct Dense {
    std::size_t n;
    std::vector<double> a;  // row by row
};

SparseSymmetric sparse_of(const Dense& d) {
    SparseSymmetric s;
    s.n = d.n;
    s.row_start.push_back(0);
    for (std::size_t i = 0; i < d.n; ++i) {
        for (std::size_t j = 0; j < d.n; ++j) {
            if (d.a[i * d.n + j] == 0.0) continue;
            s.column.push_back(j);
            s.value.push_back(d.a[i * d.n + j]);
        }
        s.row_start.push_back(s.column.size());
    }
    return s;
}

// Normalised Laplacian of `n` nodes: a random graph over the first `joined` (four partners each),
// the rest in disjoint pairs, so eigenvalue 0 repeats once per component and 2 once per pair.
Dense laplacian(std::size_t n, std::size_t joined, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> weight(0.1, 1.0);
    std::vector<double> w(n * n, 0.0);
    auto link = [&](std::size_t i, std::size_t j, double x) { w[i * n + j] = w[j * n + i] = std::max(w[i * n + j], x); };
    for (std::size_t i = 0; i < joined; ++i) {
        link(i, (i + 1) % joined, weight(random));  // a ring keeps it in one piece
        for (int k = 0; k < 3; ++k) link(i, random() % joined, weight(random));
    }
    for (std::size_t i = joined; i + 1 < n; i += 2) link(i, i + 1, weight(random));
    std::vector<double> root(n);
    for (std::size_t i = 0; i < n; ++i) root[i] = std::sqrt(std::accumulate(w.begin() + i * n, w.begin() + (i + 1) * n, 0.0));
    Dense d{n, std::vector<double>(n * n)};
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) d.a[i * n + j] = (i == j ? 1.0 : 0.0) - w[i * n + j] / (root[i] * root[j]);
    return d;
}

struct Reference {
    std::vector<double> values;   // ascending
    std::vector<double> vectors;  // n x n, column c for values[c]
};

Reference full_decomposition(Dense d) {
    std::vector<double> values, vectors;
    jacobi_rotations<double>(d.a, d.n, 1e-20, values, vectors);
    std::vector<std::size_t> order(d.n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
    Reference r{std::vector<double>(d.n), std::vector<double>(d.n * d.n)};
    for (std::size_t c = 0; c < d.n; ++c) {
        r.values[c] = values[order[c]];
        for (std::size_t i = 0; i < d.n; ++i) r.vectors[i * d.n + c] = vectors[i * d.n + order[c]];
    }
    return r;
}

// Vectors of one eigenvalue may come out in any rotation of their space: compares the projection
// onto each run of equal eigenvalues instead of the vectors.
double largest_projection_difference(const Reference& ref, const LowestEigen& got, std::size_t n, std::size_t count) {
    double worst = 0.0;
    for (std::size_t first = 0; first < count;) {
        std::size_t end = first + 1;
        while (end < count && ref.values[end] - ref.values[end - 1] < 1e-6) ++end;
        for (std::size_t i = 0; i < n; ++i) {
            for (std::size_t j = 0; j < n; ++j) {
                double expected = 0.0, actual = 0.0;
                for (std::size_t c = first; c < end; ++c) {
                    expected += ref.vectors[i * n + c] * ref.vectors[j * n + c];
                    actual += got.vectors[i * count + c] * got.vectors[j * count + c];
                }
                worst = std::max(worst, std::fabs(expected - actual));
            }
        }
        first = end;
    }
    return worst;
}

struct EigenCase {
    std::size_t n, joined, count;
    unsigned seed;
};

// Wider than the solver's block (so it iterates), with repeated eigenvalues at both ends.
const EigenCase kEigenCases[] = {
    {160, 160, 65, 1},   // one component
    {170, 110, 65, 2},   // 30 pairs: 31-fold eigenvalue 0 inside the wanted ones
    {260, 60, 65, 3},    // 100 pairs: eigenvalue 0 fills the wanted ones and beyond
    {40, 40, 10, 4},     // narrower than the block: one exact step
};

TEST(LowestEigenpairs, MatchAFullDecompositionUpToRotationsWithinRepeatedValues) {
    for (const EigenCase& c : kEigenCases) {
        SCOPED_TRACE(::testing::Message() << "n=" << c.n << " joined=" << c.joined);
        const Dense d = laplacian(c.n, c.joined, c.seed);
        const Reference ref = full_decomposition(d);
        const LowestEigen got = lowest_eigenpairs(sparse_of(d), c.count, 0.0, 2.0);
        ASSERT_EQ(got.values.size(), c.count);
        ASSERT_EQ(got.vectors.size(), c.n * c.count);
        for (std::size_t k = 0; k < c.count; ++k) EXPECT_NEAR(got.values[k], ref.values[k], 1e-9) << k;
        // Where the cut falls inside a repeated value, which of its vectors are wanted is free.
        std::size_t compared = c.count;
        while (compared > 0 && ref.values[c.count] - ref.values[compared - 1] < 1e-6) --compared;
        EXPECT_LT(largest_projection_difference(ref, got, c.n, compared), 1e-6);
        for (std::size_t k = 0; k < c.count; ++k) {
            double norm = 0.0;
            for (std::size_t i = 0; i < c.n; ++i) norm += got.vectors[i * c.count + k] * got.vectors[i * c.count + k];
            EXPECT_NEAR(norm, 1.0, 1e-9) << k;
        }
    }
}

TEST(LowestEigenpairs, SameInputSameOutput) {
    const SparseSymmetric s = sparse_of(laplacian(150, 150, 7));
    const LowestEigen a = lowest_eigenpairs(s, 20, 0.0, 2.0), b = lowest_eigenpairs(s, 20, 0.0, 2.0);
    EXPECT_EQ(a.values, b.values);
    EXPECT_EQ(a.vectors, b.vectors);
}

TEST(LowestEigenpairs, EmptyAndOversizedRequests) {
    EXPECT_TRUE(lowest_eigenpairs(SparseSymmetric{0, {0}, {}, {}}, 5, 0.0, 2.0).values.empty());
    const LowestEigen one = lowest_eigenpairs(SparseSymmetric{1, {0, 1}, {0}, {1.0}}, 5, 0.0, 2.0);
    ASSERT_EQ(one.values.size(), 1u);
    EXPECT_DOUBLE_EQ(one.values[0], 1.0);
    EXPECT_DOUBLE_EQ(std::fabs(one.vectors[0]), 1.0);
}

}  // namespace
}  // namespace zelk::pairing
