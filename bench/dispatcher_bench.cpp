// Cost of routing one call through the dispatcher, argument reading and reply writing.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"

namespace {

// A private data folder, removed at exit: the headless state opens a catalog inside it.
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

const std::filesystem::path& bench_data_dir() {
    static DataDir dir;
    return dir.path;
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
