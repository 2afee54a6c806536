// calligraphy_trace_glyph of the 52 letters of DejaVu Sans through the dispatcher (one call per
// letter, catalog lookup and font cache included) beside one hb-view run drawing the same letters
// as an SVG document (its process start included, as a user running it would pay).
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "db/db.h"
#include "db/font_store.h"
#include "support/process.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A private folder that lasts as long as the object. mkdtemp replaces the X characters in place,
// which is why the pattern is a mutable string, and the error_code overload keeps remove_all from
// throwing out of the destructor.
struct DataDir {
    std::filesystem::path path;
    DataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_TraceLettersVsHbView(benchmark::State& st) {
    if (!std::filesystem::exists(kFont) || !std::filesystem::exists("/usr/bin/hb-view")) {
        st.SkipWithError("fonts-dejavu-core and libharfbuzz-bin are needed");
        return;
    }
    // Declared before state so that it is destroyed after it: the folder goes away once the state
    // using it is gone.
    DataDir dir;
    auto state = zelk::app::make_headless_state(dir.path, nullptr).value();
    auto dispatcher = zelk::app::build_dispatcher();
    zelk::db::FontRecord row;
    row.id = std::string(64, 'd');
    row.path = kFont;
    {
        // The block ends the guard's life before the dispatcher calls, which work on the same
        // state.
        auto guard = state.db->conn();
        (void)zelk::db::upsert_font(*guard, row);
    }
    std::vector<zelk::Json> payloads;
    for (const char* c = kLetters; *c; ++c) {
        // Payloads are built ahead of the loop so their construction is not timed. The cast passes
        // the letter as a number, so 'A' becomes codepoint 65.
        payloads.push_back({{"id", row.id}, {"codepoint", int(*c)}, {"nib", {{"kind", "circular"}, {"diameter", 40}}}});
    }
    const std::vector<std::string> hb_view{"/usr/bin/hb-view", "--output-format=svg",
                                           "--output-file=" + (dir.path / "letters.svg").string(), kFont, kLetters};

    using clock = std::chrono::steady_clock;
    double ours_s = 0, peer_s = 0;
    for (auto _ : st) {
        // t0 to t1 covers 52 dispatcher calls, t1 to t2 one hb-view process from start to exit.
        // The benchmark's own time includes both, so the split is kept by hand.
        auto t0 = clock::now();
        for (const auto& payload : payloads) {
            auto reply = dispatcher.invoke("calligraphy_trace_glyph", payload, state);
            // A reply can be ok and still hold a JSON null, which would pass off an untraced
            // letter as a fast one.
            if (!reply.ok || reply.json == "null") st.SkipWithError("a letter was not traced");
            benchmark::DoNotOptimize(reply.json.data());
        }
        auto t1 = clock::now();
        auto peer = zelk::test::run_process(hb_view);
        auto t2 = clock::now();
        if (peer.exit_code != 0) st.SkipWithError(peer.err.c_str());
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        peer_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(st.iterations());
    // Seconds summed over the run become milliseconds per pass: 0.5 s over 10 iterations gives 50
    // ms.
    st.counters["trace_52_letters_ms"] = ours_s / n * 1e3;
    st.counters["hb_view_svg_ms"] = peer_s / n * 1e3;
    // The iteration count cancels out, so the totals are divided directly. Below 1 means the
    // dispatcher side took less time.
    st.counters["ratio_vs_hb_view"] = ours_s / peer_s;
}
BENCHMARK(BM_TraceLettersVsHbView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
