// Reading a 40,000-font static collection (ids in IN-list slices) and evaluating a smart rule
// over the same catalog.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "db/collections.h"
#include "db/db.h"
#include "db/font_json.h"
#include "db/font_store.h"
#include "db/smart_rules.h"

namespace {

using namespace zelk;

constexpr int kFonts = 40000;

struct Catalog {
    std::filesystem::path dir;
    std::shared_ptr<db::Db> db;
    std::vector<std::string> ids;

    Catalog() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        db = db::Db::open(dir / "zelk.db").value();
        auto conn = db->conn();
        auto tx = db::Transaction::begin(*conn).value();
        for (int i = 0; i < kFonts; ++i) {
            db::FontRecord f;
            f.sha256 = fmt::format("{:064x}", static_cast<unsigned>(i) * 2654435761u);
            f.id = f.sha256;
            f.path = fmt::format("/fonts/{}.ttf", i);
            f.family_name = fmt::format("Family {:05}", i / 4);
            f.subfamily_name = i % 2 ? "Bold" : "Regular";
            f.category = static_cast<db::FontCategory>(i % 5);
            f.weight_class = i % 2 ? 700 : 400;
            f.indexed_at = "2026-01-02T03:04:05.123456Z";
            if (!db::upsert_font(*conn, f).ok()) std::abort();
            ids.push_back(f.id);
        }
        if (!tx.commit().ok()) std::abort();
    }
    ~Catalog() {
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Catalog& catalog() {
    static Catalog c;
    return c;
}

void BM_StaticCollectionFonts(benchmark::State& st) {
    auto& cat = catalog();
    for (auto _ : st) {
        auto conn = cat.db->conn();
        benchmark::DoNotOptimize(db::fonts_json_text(db::get_fonts_by_ids(*conn, cat.ids).value()).size());
    }
}
BENCHMARK(BM_StaticCollectionFonts)->Unit(benchmark::kMillisecond);

void BM_SmartRuleFonts(benchmark::State& st) {
    auto& cat = catalog();
    const std::string rule = R"({"rules":[{"field":"category","op":"eq","value":"serif"},)"
                             R"({"field":"weightClass","op":"gt","value":500}]})";
    for (auto _ : st) {
        auto conn = cat.db->conn();
        benchmark::DoNotOptimize(db::smart_collection_fonts(*conn, rule).value().size());
    }
}
BENCHMARK(BM_SmartRuleFonts)->Unit(benchmark::kMillisecond);

}  // namespace
