// list_fonts with limit 50000 end to end through the dispatcher (payload in, JSON text out) on
// the 50,000-face catalog, beside the sqlite3 shell dumping the same rows as JSON.
#include <chrono>

#include <benchmark/benchmark.h>

#include "face_catalog.h"
#include "app/command_table.h"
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

}  // namespace
