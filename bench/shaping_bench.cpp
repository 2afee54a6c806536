// shape_text over a 2,000-character mixed paragraph beside the command-line shaper repeating the
// same runs, and the health checks over the system fonts beside the font sanitizer over the same
// files. The ratio counters are our time over the peer's, measured in the same iteration.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "commands/font_health.h"
#include "commands/shape_text.h"
#include "index/font_file.h"
#include "shaping/paragraph.h"
#include "shaping/utf8_chars.h"

namespace {

using namespace zelk;
using Clock = std::chrono::steady_clock;

constexpr int kShapeRepeats = 200;
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string mixed_paragraph() {
    const std::string pieces[] = {"The office affine fluffy ", "שָׁלוֹם עולם ", "السلام عليكم ", "123 (abc) "};
    std::string text;
    std::size_t chars = 0;
    for (std::size_t i = 0; chars < 2000; ++i) {
        const auto& p = pieces[i % 4];
        text += p;
        chars += shaping::utf8_chars(p).size();
    }
    return text;
}

std::string hb_shape_command(const shaping::TextRun& run) {
    std::string unicodes;
    for (const auto& c : shaping::utf8_chars(run.text)) {
        unicodes += fmt::format("{}U+{:04X}", unicodes.empty() ? "" : ",", static_cast<std::uint32_t>(c.code_point));
    }
    char script[5] = {};
    hb_tag_to_string(hb_script_to_iso15924_tag(run.script), script);
    return fmt::format(
        "LC_ALL=C hb-shape --num-iterations={} --output-format=json --no-glyph-names --utf8-clusters "
        "--direction={} --script={} --unicodes={} {} > /dev/null",
        kShapeRepeats, run.direction == HB_DIRECTION_RTL ? "rtl" : "ltr", script, unicodes, kFont);
}

void BM_ShapeTextVsHbShape(benchmark::State& st) {
    auto text = mixed_paragraph();
    auto bytes = index::read_file_bytes(kFont).value();
    std::vector<std::string> commands;
    for (const auto& run : shaping::shape_paragraph(text)) commands.push_back(hb_shape_command(run));
    double ours = 0, peer = 0;
    for (auto _ : st) {
        auto t0 = Clock::now();
        for (int i = 0; i < kShapeRepeats; ++i) {
            benchmark::DoNotOptimize(commands::fonts::shape_text(bytes, 0, text, {}).value().size());
        }
        auto t1 = Clock::now();
        for (const auto& c : commands) benchmark::DoNotOptimize(std::system(c.c_str()));
        auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        peer += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    st.counters["runs"] = static_cast<double>(commands.size());
    st.counters["ours_ms"] = ours / static_cast<double>(st.iterations());
    st.counters["hb_shape_ms"] = peer / static_cast<double>(st.iterations());
    st.counters["ratio"] = ours / peer;
}
BENCHMARK(BM_ShapeTextVsHbShape)->Unit(benchmark::kMillisecond)->Iterations(2);

std::vector<std::filesystem::path> system_fonts() {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator("/usr/share/fonts")) {
        auto ext = e.path().extension();
        if (e.is_regular_file() && (ext == ".ttf" || ext == ".otf" || ext == ".ttc")) out.push_back(e.path());
    }
    return out;
}

void BM_HealthChecksVsOtsSanitize(benchmark::State& st) {
    auto fonts = system_fonts();
    double ours = 0, peer = 0;
    for (auto _ : st) {
        auto t0 = Clock::now();
        for (const auto& f : fonts) {
            auto bytes = index::read_file_bytes(f).value();
            benchmark::DoNotOptimize(commands::fonts::run_health_checks(bytes).issues.size());
        }
        auto t1 = Clock::now();
        for (const auto& f : fonts) {
            benchmark::DoNotOptimize(std::system(fmt::format("ots-sanitize '{}' > /dev/null 2>&1", f.string()).c_str()));
        }
        auto t2 = Clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        peer += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    st.counters["fonts"] = static_cast<double>(fonts.size());
    st.counters["ours_ms"] = ours / static_cast<double>(st.iterations());
    st.counters["ots_ms"] = peer / static_cast<double>(st.iterations());
    st.counters["ratio"] = ours / peer;
}
BENCHMARK(BM_HealthChecksVsOtsSanitize)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
