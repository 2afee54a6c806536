// Cost of routing one call through the dispatcher, argument reading and reply writing.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"

namespace {

// A private data folder: the headless state opens a catalog inside it.
std::filesystem::path bench_data_dir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-bench-XXXXXX").string();
        return std::filesystem::path(mkdtemp(pattern.data()));
    }();
    return dir;
}

void BM_DispatchPing(benchmark::State& st) {
    auto dispatcher = zelk::app::build_dispatcher();
    auto state = zelk::app::make_headless_state(bench_data_dir(), nullptr).value();
    const zelk::Json payload = zelk::Json::object();
    for (auto _ : st) benchmark::DoNotOptimize(dispatcher.invoke("ping", payload, state));
}
BENCHMARK(BM_DispatchPing);

void BM_DispatchUnknown(benchmark::State& st) {
    auto dispatcher = zelk::app::build_dispatcher();
    auto state = zelk::app::make_headless_state(bench_data_dir(), nullptr).value();
    const zelk::Json payload = zelk::Json::object();
    for (auto _ : st) benchmark::DoNotOptimize(dispatcher.invoke("no_such_command", payload, state));
}
BENCHMARK(BM_DispatchUnknown);

}  // namespace
