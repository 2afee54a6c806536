// A 5,000-entry marketplace cache file read and written by the strict reader and writer, beside
// nlohmann::json parsing and dumping the same bytes, in the same run. ratio_* counters are our
// time over nlohmann's.
#include <chrono>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "marketplace/disk_cache_io.h"

namespace {

using namespace zelk;
using marketplace::MarketplaceEntry;

std::vector<MarketplaceEntry> catalogue() {
    std::vector<MarketplaceEntry> entries;
    for (int i = 0; i < 5000; ++i) {
        std::string family = fmt::format("Family {} Sans \xC3\x89l\xC3\xA9gante", i);
        entries.push_back({.source = i % 2 ? "google" : "fontsource",
                           .id = fmt::format("family-{}-sans", i),
                           .family = family,
                           .category = i % 3 ? "sans-serif" : "serif",
                           .license = "OFL",
                           .weights = {100, 200, 300, 400, 500, 600, 700, 800, 900},
                           .styles = {"normal", "italic"},
                           .is_variable = i % 4 == 0,
                           .designer = fmt::format("Designer \"{}\" and Studio", i),
                           .free = true,
                           .download_url = fmt::format("https://cdn.example.net/fontsource/fonts/family-{}@latest/"
                                                       "latin-400-normal.ttf",
                                                       i),
                           .purchase_url = std::nullopt,
                           .foundry = i % 2 ? std::optional<std::string>("Google Fonts") : std::nullopt,
                           .price = "Free",
                           .popularity = static_cast<std::uint32_t>(i * 37),
                           .license_url = "https://scripts.sil.org/OFL",
                           .subsets = {"latin", "latin-ext", "cyrillic", "greek", "vietnamese"}});
    }
    return entries;
}

void BM_MarketplaceCacheVsNlohmann(benchmark::State& st) {
    const auto entries = catalogue();
    const std::string text = marketplace::disk_cache_io::disk_file_text(entries);
    const nlohmann::json document = nlohmann::json::parse(text);
    using clock = std::chrono::steady_clock;
    double read_ours = 0, read_peer = 0, write_ours = 0, write_peer = 0;
    for (auto _ : st) {
        auto t0 = clock::now();
        auto read = marketplace::disk_cache_io::parse_disk_file(text);
        auto t1 = clock::now();
        auto parsed = nlohmann::json::parse(text);
        auto t2 = clock::now();
        auto written = marketplace::disk_cache_io::disk_file_text(entries);
        auto t3 = clock::now();
        auto dumped = document.dump();
        auto t4 = clock::now();
        if (!read.ok() || read->size() != entries.size() || written != text || dumped.size() != text.size()) {
            st.SkipWithError("the two sides disagree");
            return;
        }
        benchmark::DoNotOptimize(parsed);
        read_ours += std::chrono::duration<double>(t1 - t0).count();
        read_peer += std::chrono::duration<double>(t2 - t1).count();
        write_ours += std::chrono::duration<double>(t3 - t2).count();
        write_peer += std::chrono::duration<double>(t4 - t3).count();
    }
    double n = static_cast<double>(st.iterations());
    st.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    st.counters["read_ms"] = read_ours / n * 1e3;
    st.counters["nlohmann_parse_ms"] = read_peer / n * 1e3;
    st.counters["write_ms"] = write_ours / n * 1e3;
    st.counters["nlohmann_dump_ms"] = write_peer / n * 1e3;
    st.counters["ratio_read"] = read_ours / read_peer;
    st.counters["ratio_write"] = write_ours / write_peer;
}
BENCHMARK(BM_MarketplaceCacheVsNlohmann)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
