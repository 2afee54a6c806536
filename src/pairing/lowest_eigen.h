#pragma once
// The few lowest eigenpairs of a large sparse symmetric matrix, without decomposing it whole:
// a block of vectors is pushed towards the wanted end of the spectrum by Chebyshev polynomials of
// the matrix, then rotated onto its Ritz vectors, until their residuals are small.
#include <cstddef>
#include <vector>

namespace zelk::pairing {

// Row by row; every row lists its (column, value) entries, both triangles stored.
struct SparseSymmetric {
    std::size_t n = 0;
    std::vector<std::size_t> row_start;  // n + 1 offsets into column/value
    std::vector<std::size_t> column;
    std::vector<double> value;
};

struct LowestEigen {
    std::vector<double> values;  // ascending
    // n x count, row by row; column c is the unit eigenvector of values[c].
    std::vector<double> vectors;
};

// The `count` lowest eigenpairs of `a`, whose spectrum lies within [lower, upper]. Deterministic
// for the same input.
LowestEigen lowest_eigenpairs(const SparseSymmetric& a, std::size_t count, double lower, double upper);

// Cyclic Jacobi rotations on a copy of the symmetric n x n matrix `a` (row by row), until the
// upper triangle sums below `bound` or after 100 sweeps. Values in the order of the diagonal,
// not sorted; `vectors` is n x n, column c the unit eigenvector of values[c].
template <typename T>
void jacobi_rotations(std::vector<T>& a, std::size_t n, T bound, std::vector<T>& values, std::vector<T>& vectors);

}  // namespace zelk::pairing
