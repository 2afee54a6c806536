#include "pairing/lowest_eigen.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace zelk::pairing {
namespace {

constexpr int kFilterDegree = 40;
constexpr int kMaxRounds = 400;
constexpr double kResidualBound = 1e-8;
// Spare vectors beyond those wanted: the ones just past the cut converge slowly, and holding
// them in the block keeps the wanted ones apart from the rest of the spectrum.
constexpr std::size_t kSpare = 32;

// A block of `width` vectors of length n, each contiguous.
struct Block {
    std::size_t n = 0, width = 0;
    std::vector<double> data;
    double* col(std::size_t c) { return data.data() + c * n; }
    const double* col(std::size_t c) const { return data.data() + c * n; }
};

Block make_block(std::size_t n, std::size_t width) { return {n, width, std::vector<double>(n * width, 0.0)}; }

void multiply(const SparseSymmetric& a, const Block& x, Block& y) {
    for (std::size_t c = 0; c < x.width; ++c) {
        const double* in = x.col(c);
        double* out = y.col(c);
        for (std::size_t i = 0; i < a.n; ++i) {
            double sum = 0.0;
            for (std::size_t k = a.row_start[i]; k < a.row_start[i + 1]; ++k) sum += a.value[k] * in[a.column[k]];
            out[i] = sum;
        }
    }
}

double dot(const double* a, const double* b, std::size_t n) {
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
    return sum;
}

// Gram-Schmidt twice over (once is not enough after a steep filter); a column that vanishes is
// replaced with a fresh random one and orthonormalised again.
void orthonormalise(Block& x, std::mt19937_64& random) {
    std::normal_distribution<double> normal;
    for (std::size_t c = 0; c < x.width; ++c) {
        double* v = x.col(c);
        for (int attempt = 0;; ++attempt) {
            const double before = std::sqrt(dot(v, v, x.n));
            for (int pass = 0; pass < 2; ++pass) {
                for (std::size_t b = 0; b < c; ++b) {
                    const double* u = x.col(b);
                    const double d = dot(u, v, x.n);
                    for (std::size_t i = 0; i < x.n; ++i) v[i] -= d * u[i];
                }
            }
            const double norm = std::sqrt(dot(v, v, x.n));
            if (norm > 1e-10 * before && norm > 0.0) {
                for (std::size_t i = 0; i < x.n; ++i) v[i] /= norm;
                break;
            }
            if (attempt == 3) {
                std::fill(v, v + x.n, 0.0);
                break;
            }
            for (std::size_t i = 0; i < x.n; ++i) v[i] = normal(random);
        }
    }
}

// Damps the spectrum within [cut, upper] against what lies below `cut`.
void chebyshev_filter(const SparseSymmetric& a, Block& x, double cut, double upper) {
    const double half_width = (upper - cut) / 2.0, centre = (upper + cut) / 2.0;
    Block previous = x, current = make_block(x.n, x.width), next = make_block(x.n, x.width);
    multiply(a, previous, current);
    for (std::size_t k = 0; k < current.data.size(); ++k)
        current.data[k] = (current.data[k] - centre * previous.data[k]) / half_width;
    for (int degree = 2; degree <= kFilterDegree; ++degree) {
        multiply(a, current, next);
        for (std::size_t k = 0; k < next.data.size(); ++k)
            next.data[k] = 2.0 * (next.data[k] - centre * current.data[k]) / half_width - previous.data[k];
        std::swap(previous, current);
        std::swap(current, next);
    }
    x = std::move(current);
}

struct Ritz {
    std::vector<double> values;  // ascending
    Block vectors, products;     // the Ritz vectors and the matrix times each
};

// Rotates the orthonormal block onto the matrix's Ritz vectors within its span.
Ritz rayleigh_ritz(const SparseSymmetric& a, const Block& x) {
    const std::size_t p = x.width, n = x.n;
    Block ax = make_block(n, p);
    multiply(a, x, ax);
    std::vector<double> h(p * p);
    for (std::size_t r = 0; r < p; ++r) {
        for (std::size_t c = r; c < p; ++c) {
            // Symmetrised: rounding leaves the two triangles a little apart.
            const double v = 0.5 * (dot(x.col(r), ax.col(c), n) + dot(x.col(c), ax.col(r), n));
            h[r * p + c] = h[c * p + r] = v;
        }
    }
    std::vector<double> values, q;
    jacobi_rotations<double>(h, p, 1e-22, values, q);
    std::vector<std::size_t> order(p);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t l, std::size_t r) { return values[l] < values[r]; });
    Ritz ritz{std::vector<double>(p), make_block(n, p), make_block(n, p)};
    for (std::size_t c = 0; c < p; ++c) {
        const std::size_t from = order[c];
        ritz.values[c] = values[from];
        double* v = ritz.vectors.col(c);
        double* av = ritz.products.col(c);
        for (std::size_t b = 0; b < p; ++b) {
            const double weight = q[b * p + from];
            const double* xb = x.col(b);
            const double* axb = ax.col(b);
            for (std::size_t i = 0; i < n; ++i) {
                v[i] += weight * xb[i];
                av[i] += weight * axb[i];
            }
        }
    }
    return ritz;
}

bool converged(const Ritz& ritz, std::size_t count, double scale) {
    for (std::size_t c = 0; c < count; ++c) {
        const double* v = ritz.vectors.col(c);
        const double* av = ritz.products.col(c);
        double sum = 0.0;
        for (std::size_t i = 0; i < ritz.vectors.n; ++i) {
            const double r = av[i] - ritz.values[c] * v[i];
            sum += r * r;
        }
        if (std::sqrt(sum) > kResidualBound * scale) return false;
    }
    return true;
}

}  // namespace

template <typename T>
void jacobi_rotations(std::vector<T>& a, std::size_t n, T bound, std::vector<T>& values, std::vector<T>& vectors) {
    constexpr int kMaxSweeps = 100;
    std::vector<T>& v = vectors;
    v.assign(n * n, T{0});
    for (std::size_t i = 0; i < n; ++i) v[i * n + i] = T{1};
    for (int sweep = 1;; ++sweep) {
        T off = 0;
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) off += std::fabs(a[p * n + q]);
        }
        if (off < bound) break;
        for (std::size_t p = 0; p + 1 < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                const T x = a[p * n + q];
                if (std::fabs(x) < bound) continue;
                const T theta = T{0.5} * std::atan2(T{2} * x, a[q * n + q] - a[p * n + p]);
                const T c = std::cos(theta);
                const T s = std::sin(theta);
                for (std::size_t r = 0; r < n; ++r) {
                    const T rp = a[r * n + p], rq = a[r * n + q];
                    a[r * n + p] = c * rp - s * rq;
                    a[r * n + q] = s * rp + c * rq;
                }
                for (std::size_t r = 0; r < n; ++r) {
                    const T pr = a[p * n + r], qr = a[q * n + r];
                    a[p * n + r] = c * pr - s * qr;
                    a[q * n + r] = s * pr + c * qr;
                }
                for (std::size_t r = 0; r < n; ++r) {
                    const T rp = v[r * n + p], rq = v[r * n + q];
                    v[r * n + p] = c * rp - s * rq;
                    v[r * n + q] = s * rp + c * rq;
                }
            }
        }
        if (sweep == kMaxSweeps) break;
    }
    values.resize(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = a[i * n + i];
}

template void jacobi_rotations<float>(std::vector<float>&, std::size_t, float, std::vector<float>&, std::vector<float>&);
template void jacobi_rotations<double>(std::vector<double>&, std::size_t, double, std::vector<double>&,
                                       std::vector<double>&);

LowestEigen lowest_eigenpairs(const SparseSymmetric& a, std::size_t count, double lower, double upper) {
    const std::size_t n = a.n;
    count = std::min(count, n);
    LowestEigen result;
    if (count == 0) return result;
    const std::size_t width = std::min(n, count + kSpare);
    std::mt19937_64 random(0x5eed);
    std::normal_distribution<double> normal;
    Block x = make_block(n, width);
    for (double& v : x.data) v = normal(random);
    orthonormalise(x, random);
    Ritz ritz = rayleigh_ritz(a, x);
    const double scale = std::max({std::fabs(lower), std::fabs(upper), 1.0});
    // A block as wide as the matrix spans everything: its Ritz pairs are exact.
    for (int round = 0; width < n && round < kMaxRounds && !converged(ritz, count, scale); ++round) {
        x = std::move(ritz.vectors);
        const double cut = ritz.values.back();
        if (cut >= upper) break;
        chebyshev_filter(a, x, cut, upper);
        orthonormalise(x, random);
        ritz = rayleigh_ritz(a, x);
    }
    result.values.assign(ritz.values.begin(), ritz.values.begin() + static_cast<std::ptrdiff_t>(count));
    result.vectors.resize(n * count);
    for (std::size_t c = 0; c < count; ++c) {
        const double* v = ritz.vectors.col(c);
        for (std::size_t i = 0; i < n; ++i) result.vectors[i * count + c] = v[i];
    }
    return result;
}

}  // namespace zelk::pairing
