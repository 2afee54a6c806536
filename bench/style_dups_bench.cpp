// Cost of clustering a full-size library by style: all pairs of 5000 fonts compared once.
#include <filesystem>
#include <random>

#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "db/db.h"
#include "db/font_store.h"
#include "pairing/style_dups.h"

namespace {

std::vector<zelk::db::FontRecord> random_fonts(std::size_t n) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> digit(0, 10);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<zelk::db::FontRecord> fonts(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& f = fonts[i];
        f.id = "font" + std::to_string(i);
        f.path = "/fonts/" + f.id + ".ttf";
        f.sha256 = f.id;
        f.indexed_at = "2026-01-01T00:00:00Z";
        f.family_name = "Family " + std::to_string(i / 4);
        for (auto& d : f.panose) d = static_cast<std::uint8_t>(digit(rng));
        f.x_height_em = unit(rng);
        f.cap_height_em = unit(rng);
        f.weight_class = static_cast<std::uint16_t>(100 * (1 + digit(rng) % 9));
        f.width_class = 5;
        f.outline_metrics.stroke_contrast = unit(rng);
        f.outline_metrics.stem_width_em = unit(rng) * 0.15f;
        f.outline_metrics.stddev_x = unit(rng) * 500;
        f.outline_metrics.stddev_y = unit(rng) * 700;
    }
    return fonts;
}

void BM_StyleClusters5000(benchmark::State& st) {
    auto fonts = random_fonts(5000);
    auto none = [](std::string_view) { return std::optional<std::vector<float>>(); };
    std::size_t groups = 0;
    for (auto _ : st) groups = zelk::pairing::style_clusters(fonts, none).size();
    st.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_StyleClusters5000)->Unit(benchmark::kMillisecond);

// The whole command through the dispatcher: the catalog read, the comparisons and the reply.
void BM_FindStyleDuplicatesCommand5000(benchmark::State& st) {
    auto dir = std::filesystem::temp_directory_path() / ("zelk-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        auto state = zelk::app::make_headless_state(dir, nullptr).value();
        {
            auto guard = state.db->conn();
            auto tx = zelk::db::Transaction::begin(*guard).value();
            for (const auto& f : random_fonts(5000)) (void)zelk::db::upsert_font(*guard, f);
            (void)tx.commit();
        }
        auto dispatcher = zelk::app::build_dispatcher();
        const zelk::Json payload = zelk::Json::object();
        for (auto _ : st) benchmark::DoNotOptimize(dispatcher.invoke("find_style_duplicates", payload, state));
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FindStyleDuplicatesCommand5000)->Unit(benchmark::kMillisecond);

}  // namespace
