// Applying a 500-font temporary activation profile through the real dispatcher, against doing
// the same by hand: linking the 500 files into the login font folder and one fc-cache of that
// folder. Each is timed until fc-list, run as a child, lists all 500 families; same run, and
// the ratio is printed. Every folder lives in a temp dir.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "activation/profiles.h"
#include "app/command_table.h"
#include "app/headless.h"
#include "db/font_store.h"
#include "platform/font_folders.h"
#include "platform/linked_fonts.h"

namespace {

using namespace zelk;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFonts = 500;

const char* kMakeFonts = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
folder, count = sys.argv[1], int(sys.argv[2])
for i in range(count):
    family = "ZelkBenchProfile%03d" % i
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "A"])
    fb.setupCharacterMap({0x41: "A"})
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0)); pen.lineTo((500, 700)); pen.lineTo((900, 0)); pen.closePath()
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "A": pen.glyph()})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (1000, 100)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
    fb.setupPost()
    fb.save("%s/%s.ttf" % (folder, family))
)";

int run(const std::vector<std::string>& argv, std::string* out = nullptr) {
    std::string cmd;
    for (const auto& a : argv) cmd += "'" + a + "' ";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        if (out) out->append(buf, n);
    return pclose(p);
}

// How many of the bench families fc-list in a child process lists.
int listed_families() {
    std::string out;
    run({"fc-list", "--format", "%{family}\n"}, &out);
    std::set<std::string> seen;
    for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        auto line = out.substr(start, end - start);
        if (line.starts_with("ZelkBenchProfile")) seen.insert(line);
    }
    return static_cast<int>(seen.size());
}

// Polls fc-list a bounded number of times until `wanted` families are listed; seconds since
// `start`, or a negative number when they never were.
double seconds_until_listed(int wanted, Clock::time_point start) {
    for (int i = 0; i < 1000; ++i)
        if (listed_families() == wanted) return std::chrono::duration<double>(Clock::now() - start).count();
    return -1;
}

struct Setup {
    fs::path root;
    std::vector<std::pair<std::string, fs::path>> fonts;  // id, file
    std::optional<commands::AppState> state;
    commands::Dispatcher dispatcher = app::build_dispatcher();
};

bool prepare(Setup& s) {
    char tmpl[] = "/tmp/zelk-profile-bench-XXXXXX";
    s.root = mkdtemp(tmpl);
    for (const char* leaf : {"home", "runtime", "data", "config", "cache", "fonts"}) fs::create_directories(s.root / leaf);
    chmod((s.root / "runtime").c_str(), 0700);
    setenv("HOME", (s.root / "home").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (s.root / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (s.root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (s.root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (s.root / "cache").c_str(), 1);
    if (run({"/usr/bin/python3", "-c", kMakeFonts, (s.root / "fonts").string(), std::to_string(kFonts)}) != 0)
        return false;
    auto state = app::make_headless_state(s.root / "appdata", nullptr);
    if (!state.ok()) return false;
    s.state = std::move(state).value();
    activation::ActivationProfile profile{"bench", "Bench", {}, "temporary"};
    auto conn = s.state->db->conn();
    for (int i = 0; i < kFonts; ++i) {
        db::FontRecord r;
        r.id = fmt::format("{:064x}", i + 1);
        r.sha256 = r.id;
        r.path = (s.root / "fonts" / fmt::format("ZelkBenchProfile{:03d}.ttf", i)).string();
        r.family_name = fmt::format("ZelkBenchProfile{:03d}", i);
        if (!db::upsert_font(*conn, r).ok()) return false;
        s.fonts.emplace_back(r.id, r.path);
        profile.font_ids.push_back(r.id);
    }
    return activation::save_profiles(*conn, {profile}).ok();
}

void BM_ApplyProfile500VsHandLinks(benchmark::State& st) {
    Setup s;
    if (!prepare(s)) {
        st.SkipWithError("cannot build the fonts or the catalog");
        return;
    }
    const fs::path folder = platform::login_fonts_dir();
    double zelk_seconds = 0, hand_seconds = 0;
    for (auto _ : st) {
        auto start = Clock::now();
        auto reply = s.dispatcher.invoke("apply_activation_profile", Json{{"id", "bench"}}, *s.state);
        if (!reply.ok || reply.json != std::to_string(kFonts)) {
            st.SkipWithError(("apply failed: " + reply.error_text + reply.json).c_str());
            break;
        }
        double zelk = seconds_until_listed(kFonts, start);
        s.dispatcher.invoke("deactivate_all_fonts", Json::object(), *s.state);
        if (zelk < 0 || seconds_until_listed(0, start) < 0) {
            st.SkipWithError("fc-list never listed the activated fonts, or kept them");
            break;
        }

        // The same links by hand, into the same folder fontconfig already scans.
        start = Clock::now();
        for (const auto& [id, file] : s.fonts) fs::create_symlink(file, folder / (id + ".ttf"));
        run({"fc-cache", folder.string()});
        double hand = seconds_until_listed(kFonts, start);
        for (const auto& [id, file] : s.fonts) fs::remove(folder / (id + ".ttf"));
        run({"fc-cache", folder.string()});
        if (hand < 0) {
            st.SkipWithError("fc-list never listed the fonts linked by hand");
            break;
        }

        st.SetIterationTime(zelk);
        zelk_seconds += zelk;
        hand_seconds += hand;
    }
    fs::remove_all(s.root);
    st.counters["zelk_s"] = zelk_seconds / st.iterations();
    st.counters["by_hand_s"] = hand_seconds / st.iterations();
    st.counters["ratio"] = zelk_seconds / hand_seconds;
}
BENCHMARK(BM_ApplyProfile500VsHandLinks)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
