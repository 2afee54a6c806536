#pragma once
// Family vectors from the co-occurrence graph: the eigenvectors of its normalised Laplacian,
// so families paired with similar partners come out alike even when never paired together.
// Built once at start-up; read by the pair scorer.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pairing/cooccurrence.h"

namespace zelk::pairing::cooccur_embed {

inline constexpr std::size_t MAX_FAMILIES = 1500;
inline constexpr std::size_t kDimensions = 64;

using SpectralVector = std::array<float, kDimensions>;
using SpectralMap = std::unordered_map<std::string, SpectralVector>;

struct Eigen {
    // In the order of the matrix's diagonal, not sorted.
    std::vector<float> values;
    // n x n, row by row; column c is the unit eigenvector of values[c].
    std::vector<float> vectors;
};

// Cyclic Jacobi rotations on a copy of the symmetric n x n matrix `a` (row by row), until the
// upper triangle sums below 1e-10 or after 100 sweeps.
Eigen jacobi_eigen(std::vector<float> a, std::size_t n);

// Rebuilds the vectors from the built-in and the imported pairs; start-up runs it once.
void rebuild_spectral_embedding();
// The same from the given maps, in order (each symmetric).
void rebuild_spectral_embedding_from(const std::vector<const CooccurrenceMap*>& sources);

// The cosine of the two families' vectors mapped to 0..1; 0.5 when either has none or a zero one.
float spectral_similarity(std::string_view family_a, std::string_view family_b);

// A copy of the current vectors.
SpectralMap spectral_snapshot();

}  // namespace zelk::pairing::cooccur_embed
