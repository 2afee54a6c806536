// shape_text over 10 kB of mixed Arabic and Latin beside a plain HarfBuzz loop over the same
// runs with the same font in this process, calls taking turns; and the health checks over the
// system fonts beside the font sanitizer over the same files. The ratio counters are our time
// over the peer's, measured in the same iteration.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <hb.h>

#include "commands/font_health.h"
#include "commands/shape_text.h"
#include "index/font_file.h"
#include "shaping/paragraph.h"

namespace {

using namespace zelk;
using Clock = std::chrono::steady_clock;

constexpr int kShapeRepeats = 200;
const std::string kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// This thread's processor time: a busy machine that takes the core away mid-call does not
// count against the side it happened to.
double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

std::string mixed_paragraph() {
    const std::string pieces[] = {"The office affine fluffy ", "السلام عليكم ورحمة الله ", "123 (abc) ",
                                  "مرحبا بالعالم "};
    std::string text;
    for (std::size_t i = 0; text.size() < 10'000; ++i) text += pieces[i % 4];
    return text;
}

// What a program that only shapes must do for one request: a font over the bytes, every run
// shaped, every glyph's id, cluster and position read.
std::uint64_t harfbuzz_loop(const std::vector<std::uint8_t>& bytes, const std::vector<shaping::TextRun>& runs) {
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const auto upem = static_cast<int>(hb_face_get_upem(face));
    hb_font_set_scale(font, upem, upem);
    hb_buffer_t* buffer = hb_buffer_create();
    std::uint64_t sum = 0;
    for (const auto& run : runs) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, run.text.data(), static_cast<int>(run.text.size()), 0,
                           static_cast<int>(run.text.size()));
        hb_buffer_set_direction(buffer, run.direction);
        hb_buffer_set_script(buffer, run.script);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        for (unsigned i = 0; i < count; ++i) {
            sum += infos[i].codepoint + infos[i].cluster + static_cast<std::uint32_t>(positions[i].x_advance) +
                   static_cast<std::uint32_t>(positions[i].x_offset + positions[i].y_offset);
        }
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return sum;
}

void BM_ShapeTextVsHarfBuzzLoop(benchmark::State& st) {
    const auto text = mixed_paragraph();
    const auto bytes = index::read_file_bytes(kFont).value();
    const auto runs = shaping::shape_paragraph(text);
    double ours = 0, peer = 0;
    std::vector<double> ours_cpu, peer_cpu;
    std::size_t reply_bytes = 0;
    for (auto _ : st) {
        for (int i = 0; i < kShapeRepeats; ++i) {
            auto c0 = thread_cpu_ms();
            auto t0 = Clock::now();
            auto reply = commands::fonts::shape_text(bytes, 0, text, {});
            benchmark::DoNotOptimize(reply.value().size());
            reply_bytes = reply.value().size();
            auto t1 = Clock::now();
            auto c1 = thread_cpu_ms();
            benchmark::DoNotOptimize(harfbuzz_loop(bytes, runs));
            auto t2 = Clock::now();
            auto c2 = thread_cpu_ms();
            ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
            peer += std::chrono::duration<double, std::milli>(t2 - t1).count();
            ours_cpu.push_back(c1 - c0);
            peer_cpu.push_back(c2 - c1);
        }
    }
    const double calls = static_cast<double>(st.iterations()) * kShapeRepeats;
    st.counters["text_bytes"] = static_cast<double>(text.size());
    st.counters["runs"] = static_cast<double>(runs.size());
    st.counters["reply_bytes"] = static_cast<double>(reply_bytes);
    st.counters["ours_ms"] = ours / calls;
    st.counters["harfbuzz_ms"] = peer / calls;
    st.counters["ratio"] = ours / peer;
    // Medians of the calls' processor time: steadier than the sums when other work shares the cores.
    st.counters["ours_cpu_median_ms"] = median(ours_cpu);
    st.counters["harfbuzz_cpu_median_ms"] = median(peer_cpu);
    st.counters["cpu_median_ratio"] = median(ours_cpu) / median(peer_cpu);
}
BENCHMARK(BM_ShapeTextVsHarfBuzzLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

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
