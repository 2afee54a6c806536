/*
 * Builds a reproducible catalog of synthetic font records and dumps it through the sqlite3 shell,
 * so both sides of a comparison read the same rows. The records come from face(), which fill()
 * stores in a database; catalog() does this once per process, on its first call, and hands out the
 * same object afterwards. cli_dump() also goes through catalog(), so a benchmark should call
 * catalog() before it starts timing, or the build lands in the first measurement.
 */
#pragma once
// The 50,000-face catalog the listing benchmarks share, and the sqlite3 shell's JSON dump of the
// same rows as the yardstick.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "db/db.h"
#include "db/font_record.h"
#include "db/font_store.h"

namespace zelk::bench {

inline constexpr int kFaces = 50000;

// The record depends on i alone, so callers can recreate a stored face, or its id, without
// querying. Four consecutive indices share a family: i = 6 gives "Family 00001", style Italic,
// category value 1.
inline db::FontRecord face(int i) {
    db::FontRecord f;
    // The product wraps modulo 2^32, and because the multiplier is odd, different indices still
    // give different values. It is padded to 64 hex digits: i = 1 gives 56 zeros and then
    // 9e3779b1.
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
    // Remainders 2 and 3 are the two italic entries of styles, so this must change along with that
    // array.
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
    // One face in ten carries axes and named instances; on the others both lists keep their
    // defaults.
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

// Writes the kFaces faces into an open catalog in one transaction.
inline void fill(db::Db& db) {
    auto conn = db.conn();
    auto tx = db::Transaction::begin(*conn).value();
    for (int i = 0; i < kFaces; ++i)
        if (!db::upsert_font(*conn, face(i)).ok()) std::abort();
    if (!tx.commit().ok()) std::abort();
}

// A catalog of kFaces faces in a private folder, removed at exit.
struct Catalog {
    std::filesystem::path dir;
    std::shared_ptr<db::Db> db;

    Catalog() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        db = db::Db::open(dir / "zelk.db").value();
        fill(*db);
    }
    ~Catalog() {
        // Drops this reference to the database before its folder is deleted. Left to the member's
        // own destructor, that would happen only after the body had run.
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

inline Catalog& catalog() {
    static Catalog c;
    return c;
}

// Bytes the shell writes for the first 50,000 rows in list order.
inline std::size_t cli_dump() {
    std::string sql = fmt::format(
        "SELECT {} FROM fonts ORDER BY family_name COLLATE NOCASE, subfamily_name COLLATE NOCASE LIMIT 50000",
        db::FONT_COLUMNS);
    std::string command = fmt::format("sqlite3 -json '{}' \"{}\"", (catalog().dir / "zelk.db").string(), sql);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) std::abort();
    // The output is counted and thrown away, but it must be read to the end: the shell would block
    // on a full pipe otherwise.
    std::size_t total = 0;
    char buf[1 << 16];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) total += n;
    pclose(pipe);
    return total;
}

}  // namespace zelk::bench
