// Cost of clustering a full-size library by style: all pairs of 5000 fonts compared once.
#include <random>

#include <benchmark/benchmark.h>

#include "pairing/style_dups.h"

namespace {

std::vector<zelk::db::FontRecord> random_fonts(std::size_t n) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> digit(0, 10);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<zelk::db::FontRecord> fonts(n);
    for (std::size_t i = 0; i < n; ++i) {
        auto& f = fonts[i];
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

}  // namespace
