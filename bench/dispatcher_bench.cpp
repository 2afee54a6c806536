// Cost of routing one call through the dispatcher, argument reading and reply writing.
#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"

namespace {

void BM_DispatchPing(benchmark::State& st) {
    auto dispatcher = zelk::app::build_dispatcher();
    auto state = zelk::app::make_headless_state("/tmp", nullptr).value();
    const zelk::Json payload = zelk::Json::object();
    for (auto _ : st) benchmark::DoNotOptimize(dispatcher.invoke("ping", payload, state));
}
BENCHMARK(BM_DispatchPing);

void BM_DispatchUnknown(benchmark::State& st) {
    auto dispatcher = zelk::app::build_dispatcher();
    auto state = zelk::app::make_headless_state("/tmp", nullptr).value();
    const zelk::Json payload = zelk::Json::object();
    for (auto _ : st) benchmark::DoNotOptimize(dispatcher.invoke("no_such_command", payload, state));
}
BENCHMARK(BM_DispatchUnknown);

}  // namespace
