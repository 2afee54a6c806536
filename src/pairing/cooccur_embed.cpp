#include "pairing/cooccur_embed.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "base/logging.h"
#include "pairing/family_key.h"
#include "pairing/lowest_eigen.h"

namespace zelk::pairing::cooccur_embed {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::pairing::cooccur_embed";
constexpr float kOffDiagonalBound = 1e-10f;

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

// L = I - D^-1/2 W D^-1/2 over the chosen families, sparse as the pairs are; pairs with a family
// left out are ignored.
SparseSymmetric normalised_laplacian(const Graph& graph, const std::vector<std::string>& chosen) {
    const std::size_t n = chosen.size();
    std::unordered_map<std::string_view, std::size_t> position;
    for (std::size_t i = 0; i < n; ++i) position.emplace(chosen[i], i);
    std::vector<std::vector<std::pair<std::size_t, float>>> rows(n);
    for (const auto& [family, neighbours] : graph) {
        auto i = position.find(family);
        if (i == position.end()) continue;
        for (const auto& [neighbour, weight] : neighbours) {
            auto j = position.find(neighbour);
            if (j == position.end()) continue;
            rows[i->second].emplace_back(j->second, weight);
            if (i->second != j->second) rows[j->second].emplace_back(i->second, weight);
        }
    }
    // Each pair keeps the largest weight either side gave it (negative ones count as 0).
    for (auto& row : rows) {
        std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::pair<std::size_t, float>> merged;
        for (const auto& [column, weight] : row) {
            if (merged.empty() || merged.back().first != column) merged.emplace_back(column, 0.0f);
            if (weight > merged.back().second) merged.back().second = weight;
        }
        row = std::move(merged);
    }
    std::vector<double> root_degree(n);
    for (std::size_t i = 0; i < n; ++i) {
        double degree = 0.0;
        for (const auto& [column, weight] : rows[i]) degree += weight;
        root_degree[i] = degree > 0.0 ? std::sqrt(degree) : 0.0;
    }
    SparseSymmetric l;
    l.n = n;
    l.row_start.reserve(n + 1);
    l.row_start.push_back(0);
    for (std::size_t i = 0; i < n; ++i) {
        bool diagonal = false;
        for (const auto& [j, weight] : rows[i]) {
            if (j > i && !diagonal) {
                l.column.push_back(i);
                l.value.push_back(1.0);
                diagonal = true;
            }
            double value = i == j ? 1.0 : 0.0;
            if (root_degree[i] > 0.0 && root_degree[j] > 0.0) value -= weight / (root_degree[i] * root_degree[j]);
            if (i == j) diagonal = true;
            if (value == 0.0) continue;
            l.column.push_back(j);
            l.value.push_back(value);
        }
        if (!diagonal) {
            l.column.push_back(i);
            l.value.push_back(1.0);
        }
        l.row_start.push_back(l.column.size());
    }
    return l;
}

SpectralMap build(const Graph& graph, const std::vector<std::string>& chosen) {
    const std::size_t n = chosen.size();
    // The smallest eigenvalue's vector only follows the degrees; it is left out. A normalised
    // Laplacian's spectrum lies within [0, 2].
    const std::size_t k = std::min(n - 1, kDimensions);
    const LowestEigen eigen = lowest_eigenpairs(normalised_laplacian(graph, chosen), k + 1, 0.0, 2.0);
    SpectralMap map;
    map.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        SpectralVector v{};
        for (std::size_t j = 1; j <= k; ++j) v[j - 1] = static_cast<float>(eigen.vectors[i * (k + 1) + j]);
        map.emplace(chosen[i], v);
    }
    return map;
}

}  // namespace

Eigen jacobi_eigen(std::vector<float> a, std::size_t n) {
    Eigen result;
    jacobi_rotations<float>(a, n, kOffDiagonalBound, result.values, result.vectors);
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
