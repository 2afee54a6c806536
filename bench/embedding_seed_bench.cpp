// The one-time copy of family vectors into font_embeddings: 1,000 catalog families with a
// 200-value vector each, read from the vectors file and written in one transaction, beside the
// sqlite3 shell inserting the same 1,000 blob rows in one transaction. Also the spectral rebuild
// for the built-in pair table and for synthetic graphs of 300 and 1,500 families: its cost grows
// with the cube of the family count, which is why start-up keeps it to the built-in table.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>

#include <benchmark/benchmark.h>

#include "base/logging.h"
#include "face_catalog.h"
#include "pairing/cooccur_embed.h"
#include "pairing/cooccurrence.h"
#include "pairing/embedding_store.h"
#include "pairing/fontjoy.h"

namespace {

using namespace zelk;
namespace fs = std::filesystem;

constexpr int kFamilies = 1000;
constexpr int kDimensions = 200;

float component(int family, int i) { return static_cast<float>((family * 7919 + i * 104729) % 2001 - 1000) / 1000.0f; }

// A catalog of kFamilies families (four faces each), the vectors file naming each of them, and
// the shell script inserting the same rows.
struct SeedRig {
    fs::path dir;
    std::shared_ptr<db::Db> db;

    SeedRig() {
        std::string pattern = (fs::temp_directory_path() / "zelk-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        db = db::Db::open(dir / "zelk.db").value();
        {
            auto conn = db->conn();
            auto tx = db::Transaction::begin(*conn).value();
            for (int i = 0; i < kFamilies * 4; ++i)
                if (!db::upsert_font(*conn, bench::face(i)).ok()) std::abort();
            if (!tx.commit().ok()) std::abort();
        }
        std::ofstream vectors(dir / std::string(pairing::fontjoy::kVectorsFile));
        std::ofstream script(dir / "insert.sql");
        vectors << "{";
        script << "BEGIN;\n";
        for (int f = 0; f < kFamilies; ++f) {
            const std::string family = bench::face(f * 4).family_name;
            std::vector<float> v;
            for (int i = 0; i < kDimensions; ++i) v.push_back(component(f, i));
            vectors << (f ? "," : "") << '"' << family << "\":[";
            for (int i = 0; i < kDimensions; ++i) vectors << (i ? "," : "") << v[i];
            vectors << "]";
            script << "INSERT OR REPLACE INTO font_embeddings (font_id, model_version, source, dim, embedding, computed_at) "
                      "VALUES ('"
                   << family << "', 'fontjoy-200', 'fontjoy', " << kDimensions << ", x'";
            for (std::uint8_t b : pairing::embedding_blob(v)) script << fmt::format("{:02X}", b);
            script << "', '2026-01-02T03:04:05.123456Z');\n";
        }
        vectors << "}";
        script << "COMMIT;\n";
    }
    ~SeedRig() {
        db.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void clear() {
        auto conn = db->conn();
        if (!conn->exec("DELETE FROM font_embeddings").ok()) std::abort();
    }
    std::int64_t rows() {
        auto conn = db->conn();
        auto st = conn->prepare("SELECT COUNT(*) FROM font_embeddings").value();
        if (!st.step().value()) std::abort();
        return st.column_int64(0);
    }
    void shell_insert() {
        const std::string command = fmt::format("sqlite3 '{}' < '{}'", (dir / "zelk.db").string(), (dir / "insert.sql").string());
        if (std::system(command.c_str()) != 0) std::abort();
    }
};

// Both in the same iteration, so the ratio compares like with like.
void BM_SeedVsShell(benchmark::State& st) {
    base::init_logging({.log_dir = {}, .to_stdout = false, .level = base::LogLevel::Warn});
    SeedRig rig;
    double ours = 0, shell = 0;
    for (auto _ : st) {
        rig.clear();
        auto t0 = std::chrono::steady_clock::now();
        pairing::fontjoy::load_cold_start(rig.dir, *rig.db);
        auto t1 = std::chrono::steady_clock::now();
        if (rig.rows() != kFamilies) std::abort();
        rig.clear();
        auto t2 = std::chrono::steady_clock::now();
        rig.shell_insert();
        auto t3 = std::chrono::steady_clock::now();
        if (rig.rows() != kFamilies) std::abort();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        shell += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }
    st.counters["seed_ms"] = ours / static_cast<double>(st.iterations());
    st.counters["sqlite3_ms"] = shell / static_cast<double>(st.iterations());
    st.counters["ratio"] = ours / shell;  // goal <= 1.5
}
BENCHMARK(BM_SeedVsShell)->Unit(benchmark::kMillisecond)->Iterations(10);

// Each family paired with four others at random weights.
pairing::CooccurrenceMap synthetic_graph(int families) {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> pick(0, families - 1);
    std::uniform_real_distribution<float> weight(0.1f, 1.0f);
    pairing::CooccurrenceMap map;
    for (int a = 0; a < families; ++a) {
        for (int k = 0; k < 4; ++k) {
            const int b = pick(random);
            const float w = weight(random);
            map["family" + std::to_string(a)].emplace_back("family" + std::to_string(b), w);
            map["family" + std::to_string(b)].emplace_back("family" + std::to_string(a), w);
        }
    }
    return map;
}

void BM_SpectralRebuild(benchmark::State& st) {
    const int families = static_cast<int>(st.range(0));
    const pairing::CooccurrenceMap graph =
        families == 0 ? pairing::builtin_cooccurrence_map() : synthetic_graph(families);
    for (auto _ : st) pairing::cooccur_embed::rebuild_spectral_embedding_from({&graph});
    st.counters["families"] = static_cast<double>(graph.size());
}
// 0: the built-in table.
BENCHMARK(BM_SpectralRebuild)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpectralRebuild)->Arg(300)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SpectralRebuild)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
