// Faces parsed per second over the installed Debian fonts, single-threaded, beside the
// fontconfig query that fc-scan runs on the same files in the same run.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>

#include "index/face_extract.h"
#include "index/font_file.h"

namespace {

const std::vector<std::filesystem::path>& corpus() {
    static const std::vector<std::filesystem::path> files = [] {
        std::vector<std::filesystem::path> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator("/usr/share/fonts", ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            auto ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".ttf" || ext == ".otf" || ext == ".ttc")) out.push_back(it->path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }();
    return files;
}

// Reads and parses every file; returns the number of faces.
std::size_t parse_all() {
    std::size_t faces = 0;
    for (const auto& path : corpus()) {
        auto bytes = zelk::index::read_file_bytes(path);
        if (!bytes.ok()) continue;
        auto records = zelk::index::parse_font_bytes(bytes.value(), path);
        if (records.ok()) faces += records->size();
    }
    return faces;
}

std::size_t fc_query_all() {
    std::size_t faces = 0;
    for (const auto& path : corpus()) {
        FcFontSet* set = FcFontSetCreate();
        int count = 0;
        FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(path.c_str()), -1, nullptr, &count, set);
        faces += static_cast<std::size_t>(set->nfont);
        FcFontSetDestroy(set);
    }
    return faces;
}

void BM_ParseCorpusVsFcScan(benchmark::State& st) {
    if (corpus().empty()) {
        st.SkipWithError("no fonts under /usr/share/fonts");
        return;
    }
    using clock = std::chrono::steady_clock;
    double ours_s = 0, fc_s = 0;
    std::size_t ours_faces = 0, fc_faces = 0;
    for (auto _ : st) {
        auto t0 = clock::now();
        ours_faces += parse_all();
        auto t1 = clock::now();
        fc_faces += fc_query_all();
        auto t2 = clock::now();
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        fc_s += std::chrono::duration<double>(t2 - t1).count();
    }
    st.counters["files"] = static_cast<double>(corpus().size());
    double ours_rate = static_cast<double>(ours_faces) / ours_s;
    double fc_rate = static_cast<double>(fc_faces) / fc_s;
    st.counters["faces_per_s"] = ours_rate;
    st.counters["fc_scan_faces_per_s"] = fc_rate;
    st.counters["ratio_vs_fc_scan"] = ours_rate / fc_rate;
}
BENCHMARK(BM_ParseCorpusVsFcScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
