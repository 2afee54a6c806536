// Listing a 50,000-face catalog as the front end receives it, beside the sqlite3 shell dumping
// the same rows as JSON. The ratio counter is our time over the shell's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "face_catalog.h"
#include "db/db.h"
#include "db/font_json.h"
#include "db/font_store.h"
#include "db/queries.h"

namespace {

using namespace zelk;
using bench::catalog;
using bench::cli_dump;

std::size_t list_as_json() {
    db::FontFilter filter;
    filter.limit = 50000;
    auto conn = catalog().db->conn();
    auto fonts = db::query_fonts(*conn, filter).value();
    return db::fonts_json_text(fonts).size();
}

void BM_QueryFontsJson(benchmark::State& st) {
    catalog();
    for (auto _ : st) benchmark::DoNotOptimize(list_as_json());
}
BENCHMARK(BM_QueryFontsJson)->Unit(benchmark::kMillisecond);

// The two halves of the listing on their own.
void BM_QueryFontsOnly(benchmark::State& st) {
    db::FontFilter filter;
    filter.limit = 50000;
    catalog();
    for (auto _ : st) {
        auto conn = catalog().db->conn();
        benchmark::DoNotOptimize(db::query_fonts(*conn, filter).value().size());
    }
}
BENCHMARK(BM_QueryFontsOnly)->Unit(benchmark::kMillisecond);

void BM_FontsJsonOnly(benchmark::State& st) {
    db::FontFilter filter;
    filter.limit = 50000;
    auto fonts = db::query_fonts(*catalog().db->conn(), filter).value();
    for (auto _ : st) benchmark::DoNotOptimize(db::fonts_json_text(fonts).size());
}
BENCHMARK(BM_FontsJsonOnly)->Unit(benchmark::kMillisecond);

void BM_Sqlite3ShellJson(benchmark::State& st) {
    catalog();
    for (auto _ : st) benchmark::DoNotOptimize(cli_dump());
}
BENCHMARK(BM_Sqlite3ShellJson)->Unit(benchmark::kMillisecond);

// Both in the same iteration, so the ratio compares like with like.
void BM_QueryFontsJsonVsShell(benchmark::State& st) {
    catalog();
    double ours = 0, shell = 0;
    for (auto _ : st) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(list_as_json());
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(cli_dump());
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        shell += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    st.counters["ours_ms"] = ours / static_cast<double>(st.iterations());
    st.counters["shell_ms"] = shell / static_cast<double>(st.iterations());
    st.counters["ratio"] = ours / shell;
}
BENCHMARK(BM_QueryFontsJsonVsShell)->Unit(benchmark::kMillisecond)->Iterations(5);

// The name search of list_fonts over the catalog, beside SQLite's own LIKE over three of the
// same names (which folds ASCII case only): the count of matches each way, timed in the same
// iteration. The ratio is our time over LIKE's.
std::int64_t count_where(db::Connection& conn, const char* condition, const std::string& query) {
    auto st = conn.prepare(fmt::format("SELECT COUNT(*) FROM fonts WHERE {}", condition)).value();
    int params = std::string_view(condition).find("LIKE") == std::string_view::npos ? 1 : 3;
    for (int i = 1; i <= params; ++i) st.bind_text(i, query);
    (void)st.step().value();
    return st.column_int64(0);
}

void BM_SearchFontsVsLike(benchmark::State& st) {
    catalog();
    double ours = 0, like = 0;
    for (auto _ : st) {
        auto conn = catalog().db->conn();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(count_where(
            *conn, "font_search_matches(?1, family_name, subfamily_name, full_name, postscript_name)", "sans"));
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            count_where(*conn, "family_name LIKE ?1 OR full_name LIKE ?2 OR postscript_name LIKE ?3", "%sans%"));
        auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        like += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    st.counters["ours_ms"] = ours / static_cast<double>(st.iterations());
    st.counters["like_ms"] = like / static_cast<double>(st.iterations());
    st.counters["ratio"] = ours / like;
}
BENCHMARK(BM_SearchFontsVsLike)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
