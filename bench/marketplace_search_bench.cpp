// marketplace_search through the dispatcher on a 5,000-entry catalogue in memory, keystroke by
// keystroke, beside a plain linear scan written here over the same entries (the same match
// test with a textbook Levenshtein matrix, the page ranked and dumped with nlohmann), in the
// same run. ratio_* counters are our time over the plain scan's.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/command_table.h"
#include "app/headless.h"
#include "base/text_case.h"
#include "marketplace/catalog_cache.h"
#include "support/temp_dir.h"

namespace {

using namespace zelk;
using marketplace::MarketplaceEntry;

const char* const kWords[] = {"Sans", "Serif", "Mono", "Grotesk", "Display", "Text", "Slab", "Script"};
const char* const kStems[] = {"Ro", "Ar", "Ne", "Zi", "Ka", "Lu", "Be", "Mi", "Ta", "Vo", "Ex", "Qu"};

std::vector<MarketplaceEntry> catalogue() {
    std::vector<MarketplaceEntry> entries;
    for (int i = 0; i < 5000; ++i) {
        std::string family = fmt::format("{}{}{} {}", kStems[i % 12], kStems[(i / 12) % 12], i % 97, kWords[i % 8]);
        entries.push_back({.source = i % 3 ? "google" : "fontsource", .id = fmt::format("f{}", i), .family = family,
                           .category = "sans-serif", .license = "OFL", .weights = {400, 700}, .styles = {"normal"},
                           .designer = fmt::format("Designer {}", i % 50), .free = true,
                           .foundry = std::string("Foundry Works"), .price = "Free"});
    }
    entries.push_back({.source = "google", .id = "roboto", .family = "Roboto", .category = "sans-serif",
                       .license = "OFL", .free = true});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return base::to_lower_full(a.family) < base::to_lower_full(b.family); });
    return entries;
}

std::size_t textbook_levenshtein(const std::u32string& a, const std::u32string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
    return d[a.size()][b.size()];
}

std::u32string chars(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = text[i];
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
        out += cp;
        i += n;
    }
    return out;
}

nlohmann::json plain_entry_json(const MarketplaceEntry& e) {
    return {{"source", e.source},       {"id", e.id},           {"family", e.family},
            {"category", e.category},   {"license", e.license}, {"weights", e.weights},
            {"styles", e.styles},       {"isVariable", e.is_variable}, {"designer", e.designer},
            {"free", e.free},           {"downloadUrl", nullptr}, {"purchaseUrl", nullptr},
            {"foundry", e.foundry ? nlohmann::json(*e.foundry) : nlohmann::json()},
            {"price", e.price ? nlohmann::json(*e.price) : nlohmann::json()}, {"popularity", e.popularity}};
}

// The plain scan: everything recomputed per keystroke.
std::string plain_search(const std::vector<MarketplaceEntry>& entries, const std::string& raw) {
    std::string q = base::to_lower_full(raw);
    std::size_t threshold = q.size() < 4 ? 1 : q.size() < 7 ? 2 : q.size() / 3;
    std::vector<const MarketplaceEntry*> page;
    for (const auto& e : entries) {
        if (page.size() == 500) break;
        std::string key = base::ascii_lower(e.family);
        bool match = q.empty() || key.starts_with(q) ||
                     (key + " " + base::ascii_lower(e.designer) + " " + base::ascii_lower(e.foundry.value_or("")))
                             .find(q) != std::string::npos ||
                     textbook_levenshtein(chars(key), chars(q)) <= threshold;
        if (match) page.push_back(&e);
    }
    if (!q.empty()) {
        std::stable_sort(page.begin(), page.end(), [&](const auto* a, const auto* b) {
            std::string la = base::to_lower_full(a->family), lb = base::to_lower_full(b->family);
            if ((la == q) != (lb == q)) return la == q;
            if (la.starts_with(q) != lb.starts_with(q)) return la.starts_with(q);
            auto da = textbook_levenshtein(chars(la), chars(q)), db = textbook_levenshtein(chars(lb), chars(q));
            if (da != db) return da < db;
            return la < lb;
        });
    }
    nlohmann::json out = nlohmann::json::array();
    for (const auto* e : page) out.push_back(plain_entry_json(*e));
    return out.dump();
}

void BM_MarketplaceSearchKeystrokes(benchmark::State& st) {
    const auto entries = catalogue();
    test::TempDir dir;
    auto state = app::make_headless_state(dir.path(), nullptr);
    if (!state.ok()) {
        st.SkipWithError(state.error().display().c_str());
        return;
    }
    auto dispatcher = app::build_dispatcher();
    const std::vector<std::string> keystrokes = {"r", "ro", "rob", "robt", "robto", "roboto", "qqqqqqqq"};
    std::vector<double> ours(keystrokes.size()), plain(keystrokes.size());
    using clock = std::chrono::steady_clock;
    for (auto _ : st) {
        // Every round starts from a freshly loaded catalogue, as after a refresh.
        marketplace::store_catalog_in_memory(entries);
        for (std::size_t k = 0; k < keystrokes.size(); ++k) {
            Json payload{{"query", keystrokes[k]}};
            auto t0 = clock::now();
            auto reply = dispatcher.invoke("marketplace_search", payload, state.value());
            auto t1 = clock::now();
            auto peer = plain_search(entries, keystrokes[k]);
            auto t2 = clock::now();
            if (!reply.ok || Json::parse(reply.json).size() != nlohmann::json::parse(peer).size()) {
                st.SkipWithError(("the two searches disagree on " + keystrokes[k]).c_str());
                return;
            }
            ours[k] += std::chrono::duration<double>(t1 - t0).count();
            plain[k] += std::chrono::duration<double>(t2 - t1).count();
        }
    }
    double n = static_cast<double>(st.iterations());
    double worst_ms = 0, ours_total = 0, plain_total = 0;
    for (std::size_t k = 0; k < keystrokes.size(); ++k) {
        st.counters["ms_" + keystrokes[k]] = ours[k] / n * 1e3;
        st.counters["ratio_" + keystrokes[k]] = ours[k] / plain[k];
        worst_ms = std::max(worst_ms, ours[k] / n * 1e3);
        ours_total += ours[k];
        plain_total += plain[k];
    }
    st.counters["worst_keystroke_ms"] = worst_ms;
    st.counters["ratio_vs_plain_scan"] = ours_total / plain_total;
}
BENCHMARK(BM_MarketplaceSearchKeystrokes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
