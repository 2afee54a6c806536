// Listing a 50,000-face catalog as the front end receives it, beside the sqlite3 shell dumping
// the same rows as JSON. The ratio counter is our time over the shell's.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "db/db.h"
#include "db/font_json.h"
#include "db/font_store.h"
#include "db/queries.h"

namespace {

using namespace zelk;

constexpr int kFaces = 50000;

db::FontRecord face(int i) {
    db::FontRecord f;
    f.sha256 = fmt::format("{:064x}", static_cast<unsigned>(i) * 2654435761u);
    f.id = db::font_id(f.sha256, static_cast<std::uint32_t>(i % 3));
    f.family_name = fmt::format("Family {:05}", i / 4);
    static const char* styles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    f.subfamily_name = styles[i % 4];
    f.path = fmt::format("/usr/share/fonts/truetype/family-{:05}/{}.ttf", i / 4, f.subfamily_name);
    f.full_name = f.family_name + " " + f.subfamily_name;
    f.postscript_name = fmt::format("Family{:05}-{}", i / 4, i % 4);
    f.vendor_id = "ZELK";
    f.manufacturer = "Type Foundry";
    f.designer = "A. Designer";
    f.license = "This Font Software is licensed under the SIL Open Font License, Version 1.1.";
    f.version = "Version 2.001";
    f.license_url = i % 2 ? "https://openfontlicense.org" : "";
    f.license_type = i % 2 ? "ofl" : "";
    f.category = static_cast<db::FontCategory>(i % 5);
    f.is_serif = i % 5 == 0;
    f.is_italic = i % 4 >= 2;
    f.is_variable = i % 10 == 0;
    f.panose = {2, 11, 6, 4, 2, 2, 2, 2, 2, 4};
    f.units_per_em = 2048;
    f.weight_class = i % 4 == 1 ? 700 : 400;
    f.width_class = 5;
    f.x_height_em = 0.519f;
    f.cap_height_em = 0.7f;
    f.ascender_em = 0.9052734f;
    f.descender_em = -0.2119141f;
    f.format = db::FontFormat::Ttf;
    f.script_support = {"Latin", "Greek", "Cyrillic"};
    f.unicode_blocks = {0xFF, 0x0F, 0, 0x10, 0, 0, 0, 0, 0};
    f.num_glyphs = 900 + i % 700;
    f.file_size = 150000 + i;
    if (f.is_variable) {
        f.axes = {{"wght", 100, 400, 900, "Weight"}};
        f.named_instances = {{"Thin", {{"wght", 100}}}, {"Black", {{"wght", 900}}}};
    }
    f.open_type_features = {true, {1, 2}, false, true, true, false,
                            {{"liga", "Standard Ligatures", "GSUB"}, {"kern", "Kerning", "GPOS"}}};
    f.outline_metrics = {1.8f, 0.09f, 0.21f, 0.56f, 0.28f, 0.26f, 0.15f, 0.16f, 0.0012f};
    f.indexed_at = "2026-01-02T03:04:05.123456Z";
    return f;
}

// A catalog of kFaces faces in a private folder, removed at exit.
struct Catalog {
    std::filesystem::path dir;
    std::shared_ptr<db::Db> db;

    Catalog() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        db = db::Db::open(dir / "zelk.db").value();
        auto conn = db->conn();
        auto tx = db::Transaction::begin(*conn).value();
        for (int i = 0; i < kFaces; ++i)
            if (!db::upsert_font(*conn, face(i)).ok()) std::abort();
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

std::size_t list_as_json() {
    db::FontFilter filter;
    filter.limit = 50000;
    auto conn = catalog().db->conn();
    auto fonts = db::query_fonts(*conn, filter).value();
    return db::fonts_json_text(fonts).size();
}

std::size_t cli_dump() {
    std::string sql = fmt::format(
        "SELECT {} FROM fonts ORDER BY family_name COLLATE NOCASE, subfamily_name COLLATE NOCASE LIMIT 50000",
        db::FONT_COLUMNS);
    std::string command = fmt::format("sqlite3 -json '{}' \"{}\"", (catalog().dir / "zelk.db").string(), sql);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) std::abort();
    std::size_t total = 0;
    char buf[1 << 16];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) total += n;
    pclose(pipe);
    return total;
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

}  // namespace
