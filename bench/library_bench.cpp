// list_fonts with limit 50000 end to end through the dispatcher (payload in, JSON text out) on
// the 50,000-face catalog, beside the sqlite3 shell dumping the same rows as JSON; and the same
// with every font's file on disk, so that each record's presence is really looked up.
#include <chrono>
#include <fstream>

#include <benchmark/benchmark.h>

#include "face_catalog.h"
#include "app/command_table.h"
#include "base/file_presence.h"
#include "commands/app_state.h"

namespace {

using namespace zelk;

struct Dispatch {
    commands::Dispatcher dispatcher = app::build_dispatcher();
    commands::AppState state;
    Json payload = Json{{"limit", 50000}};
    Dispatch() { state.db = bench::catalog().db; }

    std::size_t list_fonts() {
        auto reply = dispatcher.invoke("list_fonts", payload, state);
        if (!reply.ok) std::abort();
        return reply.json.size();
    }
};

void BM_ListFontsCommand(benchmark::State& st) {
    Dispatch d;
    std::size_t bytes = 0;
    for (auto _ : st) benchmark::DoNotOptimize(bytes = d.list_fonts());
    st.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ListFontsCommand)->Unit(benchmark::kMillisecond);

// Both in the same iteration, so the ratio compares like with like.
void BM_ListFontsCommandVsShell(benchmark::State& st) {
    Dispatch d;
    double ours = 0, shell = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(d.list_fonts());
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bench::cli_dump());
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        shell += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    st.counters["command_ms"] = ours / static_cast<double>(st.iterations());
    st.counters["shell_ms"] = shell / static_cast<double>(st.iterations());
    st.counters["ratio"] = ours / shell;
}
BENCHMARK(BM_ListFontsCommandVsShell)->Unit(benchmark::kMillisecond)->Iterations(5);

// A second catalog of the same faces whose paths lead under its own folder, one empty file each
// (four faces a folder).
bench::Catalog& catalog_on_disk() {
    static bench::Catalog c;
    static bool placed = false;
    if (placed) return c;
    placed = true;
    auto conn = c.db->conn();
    if (!conn->exec(fmt::format("UPDATE fonts SET path = '{}' || substr(path, length('/usr/share/fonts') + 1)",
                                (c.dir / "files").string()))
             .ok())
        std::abort();
    auto st = conn->prepare("SELECT path FROM fonts").value();
    while (st.step().value()) {
        std::filesystem::path path = st.column_text(0);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "";
    }
    return c;
}

// Whether every file is there, found through list_fonts, beside the same lookups alone and the
// shell's dump of the rows.
void BM_ListFontsFilesOnDiskVsShell(benchmark::State& st) {
    auto& on_disk = catalog_on_disk();
    Dispatch d;
    d.state.db = on_disk.db;
    std::vector<std::string> paths;
    {
        auto conn = on_disk.db->conn();
        auto rows = conn->prepare("SELECT path FROM fonts").value();
        while (rows.step().value()) paths.push_back(rows.column_text(0));
    }
    double ours = 0, lookups = 0, shell = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        auto reply = d.dispatcher.invoke("list_fonts", d.payload, d.state);
        if (!reply.ok || reply.json.find("fileMissing") != std::string::npos) std::abort();
        auto t1 = std::chrono::steady_clock::now();
        base::FilePresence files;
        std::size_t present = 0;
        for (const auto& path : paths) present += files.exists(path);
        if (present != paths.size()) std::abort();
        auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bench::cli_dump());
        auto t3 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        lookups += std::chrono::duration<double, std::milli>(t2 - t1).count();
        shell += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    const auto n = static_cast<double>(st.iterations());
    st.counters["command_ms"] = ours / n;
    st.counters["presence_ms"] = lookups / n;
    st.counters["shell_ms"] = shell / n;
    st.counters["ratio"] = ours / shell;
}
BENCHMARK(BM_ListFontsFilesOnDiskVsShell)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
