#include "pairing/cooccur_embed.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numeric>
#include <shared_mutex>

#include "base/logging.h"
#include "pairing/family_key.h"

namespace zelk::pairing::cooccur_embed {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::pairing::cooccur_embed";
constexpr float kOffDiagonalBound = 1e-10f;
constexpr int kMaxSweeps = 100;

struct Store {
    std::shared_mutex lock;
    SpectralMap map;
};

Store& store() {
    static Store s;
    return s;
}

// Family key -> neighbour key -> largest weight (negative ones count as 0, NaN changes nothing).
using Graph = std::unordered_map<std::string, std::unordered_map<std::string, float>>;

Graph merge(const std::vector<const CooccurrenceMap*>& sources) {
    Graph graph;
    for (const CooccurrenceMap* source : sources) {
        for (const auto& [family, list] : *source) {
            auto& neighbours = graph[normalize_family(family)];
            for (const auto& [neighbour, weight] : list) {
                float& value = neighbours[normalize_family(neighbour)];
                if (weight > value) value = weight;
            }
        }
    }
    return graph;
}

// At most MAX_FAMILIES, those with the most neighbours first when there are more.
std::vector<std::string> choose_families(const Graph& graph) {
    std::vector<std::pair<std::string, std::size_t>> ranked;
    ranked.reserve(graph.size());
    for (const auto& [family, neighbours] : graph) ranked.emplace_back(family, neighbours.size());
    if (ranked.size() > MAX_FAMILIES) {
        std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        ranked.resize(MAX_FAMILIES);
    }
    std::vector<std::string> chosen;
    chosen.reserve(ranked.size());
    for (auto& [family, count] : ranked) chosen.push_back(std::move(family));
    return chosen;
}

// L = I - D^-1/2 W D^-1/2 over the chosen families; pairs with a family left out are ignored.
std::vector<float> normalised_laplacian(const Graph& graph, const std::vector<std::string>& chosen) {
    const std::size_t n = chosen.size();
    std::unordered_map<std::string_view, std::size_t> position;
    for (std::size_t i = 0; i < n; ++i) position.emplace(chosen[i], i);
    std::vector<float> w(n * n, 0.0f);
    for (const auto& [family, neighbours] : graph) {
        auto i = position.find(family);
        if (i == position.end()) continue;
        for (const auto& [neighbour, weight] : neighbours) {
            auto j = position.find(neighbour);
            if (j == position.end()) continue;
            float& ij = w[i->second * n + j->second];
            float& ji = w[j->second * n + i->second];
            const float m = std::max({ij, ji, weight});
            ij = m;
            ji = m;
        }
    }
    std::vector<float> root_degree(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float degree = std::accumulate(w.begin() + i * n, w.begin() + (i + 1) * n, 0.0f);
        root_degree[i] = degree > 0.0f ? std::sqrt(degree) : 0.0f;
    }
    std::vector<float> l(n * n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            float value = i == j ? 1.0f : 0.0f;
            if (root_degree[i] > 0.0f && root_degree[j] > 0.0f) value -= w[i * n + j] / (root_degree[i] * root_degree[j]);
            l[i * n + j] = value;
        }
    }
    return l;
}

SpectralMap build(const Graph& graph, const std::vector<std::string>& chosen) {
    const std::size_t n = chosen.size();
    const Eigen eigen = jacobi_eigen(normalised_laplacian(graph, chosen), n);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return eigen.values[a] < eigen.values[b]; });
    // The smallest eigenvalue's vector only follows the degrees; it is left out.
    const std::size_t k = std::min(n - 1, kDimensions);
    SpectralMap map;
    map.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        SpectralVector v{};
        for (std::size_t j = 1; j <= k; ++j) v[j - 1] = eigen.vectors[i * n + order[j]];
        map.emplace(chosen[i], v);
    }
    return map;
}

}  // namespace

Eigen jacobi_eigen(std::vector<float> a, std::size_t n) {
    std::vector<float> v(n * n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) v[i * n + i] = 1.0f;
    for (int sweep = 1;; ++sweep) {
        float off = 0.0f;
        for (std::size_t p = 0; p < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) off += std::fabs(a[p * n + q]);
        }
        if (off < kOffDiagonalBound) break;
        for (std::size_t p = 0; p + 1 < n; ++p) {
            for (std::size_t q = p + 1; q < n; ++q) {
                const float x = a[p * n + q];
                if (std::fabs(x) < kOffDiagonalBound) continue;
                const float theta = 0.5f * std::atan2(2.0f * x, a[q * n + q] - a[p * n + p]);
                const float c = std::cos(theta);
                const float s = std::sin(theta);
                for (std::size_t r = 0; r < n; ++r) {
                    const float rp = a[r * n + p], rq = a[r * n + q];
                    a[r * n + p] = c * rp - s * rq;
                    a[r * n + q] = s * rp + c * rq;
                }
                for (std::size_t r = 0; r < n; ++r) {
                    const float pr = a[p * n + r], qr = a[q * n + r];
                    a[p * n + r] = c * pr - s * qr;
                    a[q * n + r] = s * pr + c * qr;
                }
                for (std::size_t r = 0; r < n; ++r) {
                    const float rp = v[r * n + p], rq = v[r * n + q];
                    v[r * n + p] = c * rp - s * rq;
                    v[r * n + q] = s * rp + c * rq;
                }
            }
        }
        if (sweep == kMaxSweeps) break;
    }
    Eigen result;
    result.values.resize(n);
    for (std::size_t i = 0; i < n; ++i) result.values[i] = a[i * n + i];
    result.vectors = std::move(v);
    return result;
}

void rebuild_spectral_embedding_from(const std::vector<const CooccurrenceMap*>& sources) {
    const Graph graph = merge(sources);
    const std::size_t total = graph.size();
    if (total == 0) return;
    const std::vector<std::string> chosen = choose_families(graph);
    SpectralMap map = build(graph, chosen);
    {
        std::unique_lock write(store().lock);
        store().map.swap(map);
    }
    if (total > MAX_FAMILIES) {
        base::log_info(kTarget, "rebuilt spectral embedding for {} of {} families (capped at MAX_FAMILIES={})",
                       chosen.size(), total, MAX_FAMILIES);
    } else {
        base::log_debug(kTarget, "rebuilt spectral co-occurrence embedding: {} families", chosen.size());
    }
}

void rebuild_spectral_embedding() {
    const CooccurrenceMap user = user_cooccurrence_snapshot();
    rebuild_spectral_embedding_from({&builtin_cooccurrence_map(), &user});
}

float spectral_similarity(std::string_view family_a, std::string_view family_b) {
    const std::string a = normalize_family(family_a);
    const std::string b = normalize_family(family_b);
    std::shared_lock read(store().lock);
    auto va = store().map.find(a);
    auto vb = store().map.find(b);
    if (va == store().map.end() || vb == store().map.end()) return 0.5f;
    float dot = 0.0f, na = 0.0f, nb = 0.0f;
    for (std::size_t i = 0; i < kDimensions; ++i) {
        dot += va->second[i] * vb->second[i];
        na += va->second[i] * va->second[i];
        nb += vb->second[i] * vb->second[i];
    }
    if (na == 0.0f || nb == 0.0f) return 0.5f;
    return (dot / (std::sqrt(na) * std::sqrt(nb)) + 1.0f) * 0.5f;
}

SpectralMap spectral_snapshot() {
    std::shared_lock read(store().lock);
    return store().map;
}

}  // namespace zelk::pairing::cooccur_embed
