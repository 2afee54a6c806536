// The largest Debian font, a Noto CJK collection: export_webfont_subsets through the dispatcher
// beside cp of the same file, and font_glyph_table of its first face beside fontTools reading the
// glyph order and character map of that face, each pair measured in the same run.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "db/db.h"
#include "db/font_store.h"
#include "font_cache/font_cache.h"
#include "index/face_extract.h"
#include "index/font_file.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

fs::path largest_cjk_collection() {
    fs::path best;
    std::uintmax_t best_size = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/usr/share/fonts/opentype/noto", ec)) {
        const auto name = e.path().filename().string();
        if (name.find("CJK") == std::string::npos || e.path().extension() != ".ttc") continue;
        if (auto size = e.file_size(ec); !ec && size > best_size) best = e.path(), best_size = size;
    }
    return best;
}

struct CjkCatalog {
    zelk::test::TempDir dir;
    fs::path font = largest_cjk_collection();
    zelk::commands::AppState state = zelk::app::make_headless_state(dir.path(), nullptr).value();
    zelk::commands::Dispatcher dispatcher = zelk::app::build_dispatcher();
    std::string id;

    // The first face's row, as a scan writes it.
    bool load() {
        if (font.empty()) return false;
        auto bytes = zelk::index::read_file_bytes(font);
        if (!bytes.ok()) return false;
        auto rows = zelk::index::parse_font_bytes(bytes.value(), font);
        if (!rows.ok() || rows->empty()) return false;
        auto guard = state.db->conn();
        if (!zelk::db::upsert_font(*guard, rows->front()).ok()) return false;
        id = rows->front().id;
        return true;
    }
};

double seconds(clock_type::time_point a, clock_type::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_ExportSubsetsVsCp(benchmark::State& st) {
    CjkCatalog c;
    if (!c.load()) {
        st.SkipWithError("fonts-noto-cjk is not installed");
        return;
    }
    const zelk::Json payload{{"id", c.id}, {"destDir", (c.dir / "site").string()}};
    fs::create_directories(c.dir / "peer");
    const std::vector<std::string> cp{"/bin/cp", c.font.string(), (c.dir / "peer" / c.font.filename()).string()};
    double ours_s = 0, peer_s = 0;
    for (auto _ : st) {
        auto t0 = clock_type::now();
        auto reply = c.dispatcher.invoke("export_webfont_subsets", payload, c.state);
        auto t1 = clock_type::now();
        auto peer = zelk::test::run_process(cp);
        auto t2 = clock_type::now();
        if (!reply.ok) st.SkipWithError(reply.error_text.c_str());
        if (peer.exit_code != 0) st.SkipWithError(peer.err.c_str());
        ours_s += seconds(t0, t1);
        peer_s += seconds(t1, t2);
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["file_mb"] = static_cast<double>(fs::file_size(c.font)) / 1e6;
    st.counters["export_webfont_subsets_ms"] = ours_s / n * 1e3;
    st.counters["cp_ms"] = peer_s / n * 1e3;
    st.counters["ratio_vs_cp"] = ours_s / peer_s;
}
BENCHMARK(BM_ExportSubsetsVsCp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GlyphTableVsFontTools(benchmark::State& st) {
    CjkCatalog c;
    if (!c.load()) {
        st.SkipWithError("fonts-noto-cjk is not installed");
        return;
    }
    const zelk::Json payload{{"id", c.id}};
    const std::vector<std::string> fonttools{
        "/usr/bin/python3", "-c",
        "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1], fontNumber=0)\n"
        "order = f.getGlyphOrder()\ncmap = f.getBestCmap()\nprint(len(order), len(cmap))",
        c.font.string()};
    double ours_s = 0, peer_s = 0;
    for (auto _ : st) {
        // Both sides read the file each time.
        zelk::font_cache::invalidate_all();
        auto t0 = clock_type::now();
        auto reply = c.dispatcher.invoke("font_glyph_table", payload, c.state);
        auto t1 = clock_type::now();
        auto peer = zelk::test::run_process(fonttools);
        auto t2 = clock_type::now();
        if (!reply.ok) st.SkipWithError(reply.error_text.c_str());
        if (peer.exit_code != 0) st.SkipWithError(peer.err.c_str());
        benchmark::DoNotOptimize(reply.json.data());
        ours_s += seconds(t0, t1);
        peer_s += seconds(t1, t2);
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["font_glyph_table_ms"] = ours_s / n * 1e3;
    st.counters["fonttools_ms"] = peer_s / n * 1e3;
    st.counters["ratio_vs_fonttools"] = ours_s / peer_s;
}
BENCHMARK(BM_GlyphTableVsFontTools)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
