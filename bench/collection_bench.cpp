// Reading a 40,000-font static collection (ids in IN-list slices) and evaluating a smart rule
// over the same catalog.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "db/collections.h"
#include "db/db.h"
#include "db/font_json.h"
#include "db/smart_rules.h"
#include "face_catalog.h"

namespace {

using namespace zelk;

constexpr int kCollectionSize = 40000;

// A static collection of 40,000 members of the shared benchmark catalog.
const std::vector<std::string>& collection_ids() {
    static const std::vector<std::string> ids = [] {
        std::vector<std::string> out;
        for (int i = 0; i < kCollectionSize; ++i) out.push_back(bench::face(i).id);
        return out;
    }();
    return ids;
}

void BM_StaticCollectionFonts(benchmark::State& st) {
    auto& cat = bench::catalog();
    const auto& ids = collection_ids();
    for (auto _ : st) {
        auto conn = cat.db->conn();
        benchmark::DoNotOptimize(db::fonts_json_text(db::get_fonts_by_ids(*conn, ids).value()).size());
    }
}
BENCHMARK(BM_StaticCollectionFonts)->Unit(benchmark::kMillisecond);

void BM_SmartRuleFonts(benchmark::State& st) {
    auto& cat = bench::catalog();
    const std::string rule = R"({"rules":[{"field":"category","op":"eq","value":"serif"},)"
                             R"({"field":"weightClass","op":"gt","value":500}]})";
    for (auto _ : st) {
        auto conn = cat.db->conn();
        benchmark::DoNotOptimize(db::smart_collection_fonts(*conn, rule).value().size());
    }
}
BENCHMARK(BM_SmartRuleFonts)->Unit(benchmark::kMillisecond);

}  // namespace
