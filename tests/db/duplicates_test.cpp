#include "db/duplicates.h"

#include <gtest/gtest.h>

#include <set>

#include <fmt/format.h>

#include "db/db.h"
#include "db/font_store.h"
#include "index/font_patch.h"
#include "index/scan.h"
#include "support/files.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::db {
namespace {

namespace fs = std::filesystem;

// The groups as a statement per hash and per signature finds them, with SQLite choosing every
// order: the answer the one-pass search must reproduce byte for byte.
std::string reference_groups_text(Connection& conn) {
    auto read_group = [](Statement& st) {
        std::vector<FontRecord> fonts;
        while (st.step().value()) fonts.push_back(font_from_row(st).value());
        st.reset();
        st.clear_bindings();
        return fonts;
    };
    std::vector<DuplicateGroup> groups;
    // A face is its file's hash and the index after '#' in its id.
    const std::string face = "CASE WHEN instr(id, '#') THEN CAST(substr(id, instr(id, '#') + 1) AS INTEGER) ELSE 0 END";
    auto faces = conn.prepare(fmt::format("SELECT sha256, {} AS face FROM fonts GROUP BY sha256, face "
                                          "HAVING COUNT(*) > 1", face))
                     .value();
    auto by_face =
        conn.prepare(fmt::format("SELECT {} FROM fonts WHERE sha256 = ? AND {} = ?", FONT_COLUMNS, face)).value();
    while (faces.step().value()) {
        by_face.bind_text(1, faces.column_text(0));
        by_face.bind_int64(2, faces.column_int64(1));
        auto fonts = read_group(by_face);
        const std::string key = faces.column_int64(1) ? fmt::format("{}#{}", faces.column_text(0), faces.column_int64(1))
                                                      : faces.column_text(0);
        if (fonts.size() >= 2) groups.push_back({key, "exact", std::move(fonts)});
    }
    auto signatures = conn.prepare("SELECT LOWER(TRIM(family_name)) AS nf, LOWER(TRIM(subfamily_name)) AS ns, "
                                   "COALESCE(LOWER(TRIM(vendor_id)),'') AS nv FROM fonts GROUP BY nf, ns, nv "
                                   "HAVING COUNT(DISTINCT sha256) > 1")
                          .value();
    auto by_signature = conn.prepare(fmt::format("SELECT {} FROM fonts WHERE LOWER(TRIM(family_name)) = ? AND "
                                                 "LOWER(TRIM(subfamily_name)) = ? AND "
                                                 "COALESCE(LOWER(TRIM(vendor_id)),'') = ?",
                                                 FONT_COLUMNS))
                            .value();
    while (signatures.step().value()) {
        for (int i = 0; i < 3; ++i) by_signature.bind_text(i + 1, signatures.column_text(i));
        auto fonts = read_group(by_signature);
        if (fonts.size() >= 2)
            groups.push_back({signatures.column_text(0) + "/" + signatures.column_text(1), "near", std::move(fonts)});
    }
    return duplicate_groups_text(groups);
}

FontRecord named(const std::string& sha, const std::string& family, const std::string& style,
                 const std::string& vendor, std::uint32_t face = 0) {
    auto f = test::sample_font(font_id(sha, face), family, style);
    f.sha256 = sha;
    f.vendor_id = vendor;
    return f;
}

struct FixtureLibrary : ::testing::Test {
    test::TempDir dir;
    std::shared_ptr<Db> db = Db::open(dir / "zelk.db").value();

    void upsert(const std::vector<FontRecord>& fonts) {
        auto conn = db->conn();
        for (const auto& f : fonts) ASSERT_TRUE(upsert_font(*conn, f).ok()) << f.id;
    }

    // Real fixture fonts scanned from a folder: byte-identical copies (one row), copies with
    // other bytes (near groups) and a three-face collection (three fonts, no group).
    void scan_fixture_fonts() {
        auto fonts = dir / "fonts";
        fs::create_directories(fonts / "a");
        for (const char* name : {"static.ttf", "cubic.otf", "variable.ttf", "static.woff", "trio.ttc"})
            fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / name, fonts / "a" / name);
        fs::copy_file(fonts / "a" / "static.ttf", fonts / "same.ttf");
        for (std::uint32_t copy = 1; copy <= 3; ++copy) {
            for (const char* name : {"static.ttf", "cubic.otf"}) {
                auto bytes = test::read_fixture(name);
                auto head = test::table_offset(bytes, "head");
                test::put32(bytes, head + 8, test::be32(bytes, head + 8) + copy);
                test::write_file(fonts / fmt::format("copy{}", copy) / name, std::string(bytes.begin(), bytes.end()));
            }
        }
        ASSERT_TRUE(index::index_source(*db, Source{0, fonts.string(), true, ""}).ok());
    }
};

TEST_F(FixtureLibrary, GroupsEqualThePerGroupStatements) {
    scan_fixture_fonts();
    // Name variants that only trimming and ASCII lower-casing join, vendors that keep groups
    // apart, faces of one file, and one row replaced so row order differs from insertion order.
    upsert({named("c1", " Inter ", "Regular", "RSMS"), named("c2", "inter", "REGULAR ", "rsms"),
            named("c3", "Inter", "Regular", "GOOG"), named("c4", "INTER", "regular", "GOOG"),
            named("d1", "\xc3\x89" "cole", "Bold", ""), named("d2", "\xc3\xa9" "cole", "Bold", ""),
            named("e1", "Tab\t", "Bold", ""), named("e2", "Tab", "Bold", ""),
            named("f0", "Say \"Hi\"", "Regular", ""), named("f1", "say \"hi\"", "regular", ""),
            named("g0", "Trio", "A", "X"), named("g0", "Trio", "B", "X", 1), named("g0", "Trio", "C", "X", 2),
            named("h1", "Trio", "A", "x"), named("z9", "Alone", "Regular", "")});
    upsert({named("c1", " Inter ", "Regular", "RSMS")});
    // Rows whose ids do not follow their hash (written by hand or by an older version): the only
    // way one face can be stored twice.
    auto stray = [&](const std::string& id, const std::string& sha, std::uint32_t face) {
        auto f = named(sha, "Stray " + id, "Regular", "", face);
        f.id = id;
        return f;
    };
    upsert({stray("old-g0", "g0", 0), stray("old-g0#2", "g0", 2), stray("old-c2#1", "c2", 1)});

    auto conn = db->conn();
    const auto want = reference_groups_text(*conn);
    auto got = exact_and_near_groups_text(*conn);
    ASSERT_TRUE(got.ok()) << got.error().display();
    EXPECT_EQ(got.value(), want);
    // The fixture really has both kinds, several groups of each.
    auto groups = Json::parse(want);
    int exact = 0, near = 0;
    for (const auto& g : groups) {
        (g["kind"] == "exact" ? exact : near) += 1;
        if (g["kind"] != "exact") continue;
        // Never two faces of one file, however many faces the file has.
        std::set<std::uint64_t> face_indexes;
        for (const auto& f : g["fonts"]) face_indexes.insert(face_index_of(f["id"].get<std::string>()));
        EXPECT_EQ(face_indexes.size(), 1u) << g.dump();
    }
    EXPECT_EQ(exact, 2);
    EXPECT_GE(near, 5);
}

// Debian's collection files, each scanned into the catalog with a byte-identical copy at a second
// path: every face is its own font, and none is a duplicate of another face of its file.
TEST_F(FixtureLibrary, FacesOfRealCollectionFilesAreNoDuplicates) {
    struct Case {
        const char* file;
        std::size_t faces;
    };
    const Case cases[] = {
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 2},
        {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc", 5},
        {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 5},
    };
    auto fonts = dir / "collections";
    for (const auto& t : cases) {
        const fs::path file = t.file;
        fs::create_directories(fonts / "copy");
        fs::copy_file(file, fonts / file.filename());
        fs::copy_file(file, fonts / "copy" / file.filename());
    }
    ASSERT_TRUE(index::index_source(*db, Source{0, fonts.string(), true, ""}).ok());

    auto conn = db->conn();
    for (const auto& t : cases) {
        auto st = conn->prepare("SELECT id FROM fonts WHERE path LIKE ?").value();
        st.bind_text(1, "%/" + fs::path(t.file).filename().string());
        std::set<std::string> ids;
        while (st.step().value()) ids.insert(st.column_text(0));
        EXPECT_EQ(ids.size(), t.faces) << t.file;
    }
    auto got = exact_and_near_groups_text(*conn);
    ASSERT_TRUE(got.ok()) << got.error().display();
    EXPECT_EQ(got.value(), "[]");
}

TEST_F(FixtureLibrary, EmptyCatalogAndUnreadableRows) {
    {
        auto conn = db->conn();
        EXPECT_EQ(exact_and_near_groups_text(*conn).value(), "[]");
    }
    // A row of a group that cannot be read fails the whole answer, as the per-group read did.
    upsert({named("a1", "Fam", "Regular", ""), named("a2", "Fam", "Regular", "")});
    auto conn = db->conn();
    ASSERT_TRUE(conn->exec("UPDATE fonts SET weight_class = 70000 WHERE id = 'a2'").ok());
    auto got = exact_and_near_groups_text(*conn);
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().display(), "database error: integer 70000 out of range at index 22");
    // An unreadable row outside every group is never read.
    ASSERT_TRUE(conn->exec("UPDATE fonts SET weight_class = 400 WHERE id = 'a2'").ok());
    ASSERT_TRUE(conn->exec("INSERT INTO fonts (id, path, sha256, family_name, panose, script_support, indexed_at, "
                           "weight_class) VALUES ('b', '/b.ttf', 'b', 'Other', x'00', x'', 't', 99999)")
                    .ok());
    EXPECT_EQ(exact_and_near_groups_text(*conn).value(), reference_groups_text(*conn));
}

}  // namespace
}  // namespace zelk::db
