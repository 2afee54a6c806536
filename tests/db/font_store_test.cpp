/*
 * Stores one sample font in a new temporary database before each test, then checks the path from
 * record to SQL row and back. Writes go through upsert_font, either on a connection or on a
 * prepared statement; reads go through get_font_by_id or, for doctored rows, straight through
 * font_from_row. The tests separate three outcomes of a read: the exact value, a default in place
 * of a value that can't be understood, and a database error for the whole row. Some expected
 * values, such as the vendor and the file size, rest on what sample_font fills in.
 */
#include "db/font_store.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "db/font_json.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::db {
namespace {

class FontStore : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = Db::open(dir_ / "zelk.db").value();
        auto conn = db_->conn();
        // Several tests below query fonts without a WHERE clause, so they count on this being the
        // one row in the table.
        ASSERT_TRUE(upsert_font(*conn, font_).ok());
    }

    // Reads the stored row with one column replaced by an SQL expression.
    Result<FontRecord> read_with(const std::string& column, const std::string& expr) {
        std::string replaced;
        std::string_view columns = FONT_COLUMNS;
        // Peels one name off the front per pass. At the last name find gives npos, so substr takes
        // the rest and remove_prefix empties the view, which ends the loop.
        while (!columns.empty()) {
            auto comma = columns.find(", ");
            auto name = columns.substr(0, comma);
            if (!replaced.empty()) replaced += ", ";
            // The alias and the unchanged order keep the result laid out like FONT_COLUMNS,
            // whether a reader looks columns up by position or by name. The expression lives in
            // the SELECT alone, so no column constraint or type affinity of the table alters it
            // and the stored row stays as it was.
            replaced += name == column ? expr + " AS " + column : std::string(name);
            columns.remove_prefix(comma == std::string_view::npos ? columns.size() : comma + 2);
        }
        auto conn = db_->conn();
        auto st = conn->prepare("SELECT " + replaced + " FROM fonts").value();
        // A row must be current before font_from_row can read from the statement.
        EXPECT_TRUE(st.step().value());
        return font_from_row(st);
    }

    // Returns the first column of the first row as text. SQLite turns numbers into text on
    // request, so integer results can be compared with strings such as "-16" or "1".
    std::string scalar(const std::string& sql) {
        auto conn = db_->conn();
        auto st = conn->prepare(sql).value();
        EXPECT_TRUE(st.step().value()) << sql;
        return st.column_text(0);
    }

    test::TempDir dir_;
    std::shared_ptr<Db> db_;
    FontRecord font_ = test::sample_font();
};

TEST_F(FontStore, RecordRoundTripsFieldByField) {
    auto conn = db_->conn();
    auto back = get_font_by_id(*conn, font_.id);
    ASSERT_TRUE(back.ok()) << back.error().display();
    EXPECT_EQ(*back, font_);
    // A float widened to SQLite's double and narrowed again is the same float, so exact equality
    // is right here and no tolerance is needed.
    EXPECT_EQ(back->x_height_em, 0.1f);
    EXPECT_EQ(back->vendor_id.size(), 4u);
}

// Pins the form on disk, which a round trip alone can't do: a change made to both writer and
// reader would still pass the test above but leave existing databases unreadable.
TEST_F(FontStore, StoredForms) {
    struct Case {
        const char* sql;
        const char* value;
    };
    // "blob10" is the storage class followed by a length of ten bytes. The file size is unsigned
    // in the record but signed in SQLite, so 2^64 - 16 is kept as -16. In the last column of the
    // category case, "10" is two flags side by side: serif 1, mono 0.
    const Case cases[] = {
        {"SELECT typeof(panose) || length(panose) FROM fonts", "blob10"},
        {"SELECT typeof(script_support) || ':' || CAST(script_support AS TEXT) FROM fonts",
         "blob:Latin,Greek,Cyrillic"},
        {"SELECT hex(unicode_blocks) FROM fonts", "070080000000000001"},
        {"SELECT file_size FROM fonts", "-16"},
        {"SELECT x_height_em = CAST(0.1 AS REAL) FROM fonts", "0"},  // the float's own value, not 0.1
        {"SELECT x_height_em = 0.100000001490116119384765625 FROM fonts", "1"},
        {"SELECT length(CAST(vendor_id AS BLOB)) FROM fonts", "4"},
        {"SELECT category || ',' || format || ',' || is_serif || is_mono FROM fonts", "serif,otf,10"},
        {"SELECT outline_metrics_json FROM fonts",
         R"({"strokeContrast":1.5,"stemWidthEm":0.08,"counterAreaEm":0.2,"oWidthEm":0.55,"centroidX":0.27,)"
         R"("centroidY":0.25,"stddevX":0.14,"stddevY":0.15,"covarianceXy":-0.001})"},
    };
    for (const auto& c : cases) EXPECT_EQ(scalar(c.sql), c.value) << c.sql;
}

// Covers values of an acceptable storage class whose content is unknown, short, long or malformed.
// Such a value costs at most its own field, which falls back or is adjusted, and the row is still
// read.
TEST_F(FontStore, LenientReads) {
    using Check = std::function<void(const FontRecord&)>;
    struct Case {
        const char* column;
        const char* expr;
        Check check;
    };
    // Names match by exact case, so 'OTF' falls back to Ttf. Panose bytes are padded with zeros or
    // cut to ten. Empty script names are dropped, but a lone space is kept, and the byte FF
    // becomes U+FFFD. JSON is all or nothing: one incomplete axis empties the whole list, and an
    // object with a single metric gives all defaults. Integers wrap for num_glyphs, where
    // 4294967301 is 2^32 + 5 and reads as 5, and for file_size, where -1 reads as 2^64 - 1.
    const Case cases[] = {
        {"category", "'Serif'", [](auto& f) { EXPECT_EQ(f.category, FontCategory::SansSerif); }},
        {"category", "'sans-serif'", [](auto& f) { EXPECT_EQ(f.category, FontCategory::SansSerif); }},
        {"category", "'monospace'", [](auto& f) { EXPECT_EQ(f.category, FontCategory::Monospace); }},
        {"format", "'OTF'", [](auto& f) { EXPECT_EQ(f.format, FontFormat::Ttf); }},
        {"format", "'woff2'", [](auto& f) { EXPECT_EQ(f.format, FontFormat::Woff2); }},
        {"panose", "x'01020304'",
         [](auto& f) { EXPECT_EQ(f.panose, (std::array<std::uint8_t, 10>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0})); }},
        {"panose", "x'0102030405060708090A0B0C'",
         [](auto& f) { EXPECT_EQ(f.panose, (std::array<std::uint8_t, 10>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10})); }},
        {"script_support", "CAST(',Latin,,Greek,' AS BLOB)",
         [](auto& f) { EXPECT_EQ(f.script_support, (std::vector<std::string>{"Latin", "Greek"})); }},
        {"script_support", "x''", [](auto& f) { EXPECT_TRUE(f.script_support.empty()); }},
        {"script_support", "x'4CFF2C20'",
         [](auto& f) { EXPECT_EQ(f.script_support, (std::vector<std::string>{"L\xEF\xBF\xBD", " "})); }},
        {"unicode_blocks", "x''", [](auto& f) { EXPECT_TRUE(f.unicode_blocks.empty()); }},
        {"license_url", "NULL", [](auto& f) { EXPECT_EQ(f.license_url, ""); }},
        {"license_type", "NULL", [](auto& f) { EXPECT_EQ(f.license_type, ""); }},
        {"origin", "NULL", [](auto& f) { EXPECT_EQ(f.origin, ""); }},
        {"outline_metrics_json", "NULL", [](auto& f) { EXPECT_EQ(f.outline_metrics, OutlineMetrics{}); }},
        {"outline_metrics_json", "'{\"strokeContrast\":1}'",
         [](auto& f) { EXPECT_EQ(f.outline_metrics, OutlineMetrics{}); }},
        {"features_json", "'{}'", [](auto& f) { EXPECT_EQ(f.open_type_features, OpenTypeFeatures{}); }},
        {"axes_json",
         R"('[{"tag":"wght","minValue":1,"defaultValue":1,"maxValue":1,"name":"W"},{"tag":"wdth"}]')",
         [](auto& f) { EXPECT_TRUE(f.axes.empty()); }},
        {"axes_json", "'[{\"tag\":\"wght\",\"minValue\":1,\"defaultValue\":2,\"maxValue\":3,\"name\":\"W\"}] '",
         [](auto& f) { EXPECT_EQ(f.axes, (std::vector<VariationAxis>{{"wght", 1, 2, 3, "W"}})); }},
        {"instances_json", "'not json'", [](auto& f) { EXPECT_TRUE(f.named_instances.empty()); }},
        {"x_height_em", "1", [](auto& f) { EXPECT_EQ(f.x_height_em, 1.0f); }},
        {"is_serif", "5", [](auto& f) { EXPECT_TRUE(f.is_serif); }},
        {"is_mono", "0", [](auto& f) { EXPECT_FALSE(f.is_mono); }},
        {"num_glyphs", "4294967301", [](auto& f) { EXPECT_EQ(f.num_glyphs, 5u); }},
        {"file_size", "-1", [](auto& f) { EXPECT_EQ(f.file_size, 0xFFFF'FFFF'FFFF'FFFFull); }},
        {"units_per_em", "65535", [](auto& f) { EXPECT_EQ(f.units_per_em, 65535); }},
    };
    for (const auto& c : cases) {
        // The lambdas' own failure messages don't say which case ran, so the trace adds the column
        // and the expression.
        SCOPED_TRACE(std::string(c.column) + " = " + c.expr);
        auto font = read_with(c.column, c.expr);
        // The record is dereferenced in the next step, so a failed read has to end the test here.
        ASSERT_TRUE(font.ok()) << font.error().display();
        c.check(*font);
    }
}

// Covers the other side of the line drawn by the lenient reads: a NULL where none is accepted, a
// wrong storage class, text that isn't UTF-8, or a number outside a 16-bit field.
TEST_F(FontStore, UnreadableRows) {
    struct Case {
        const char* column;
        const char* expr;
    };
    // 70000 is above 65535, the largest value units_per_em takes, and a negative weight is refused
    // too, while num_glyphs and file_size wrap. The blob x'7B7D' holds the bytes of "{}", which
    // would be fine as text, so it is the storage class that fails it. Likewise '0.5' is refused
    // as text although the integer 1 is accepted for the same column.
    const Case cases[] = {
        {"panose", "NULL"},           {"script_support", "NULL"},     {"unicode_blocks", "NULL"},
        {"panose", "'text'"},         {"units_per_em", "70000"},      {"weight_class", "-1"},
        {"family_name", "NULL"},      {"family_name", "x'41'"},       {"path", "CAST(x'FF' AS TEXT)"},
        {"indexed_at", "5"},          {"license_url", "5"},           {"category", "NULL"},
        {"is_serif", "'yes'"},        {"x_height_em", "'0.5'"},       {"num_glyphs", "1.5"},
        {"axes_json", "NULL"},        {"features_json", "x'7B7D'"},   {"outline_metrics_json", "0"},
    };
    for (const auto& c : cases) {
        auto font = read_with(c.column, c.expr);
        ASSERT_FALSE(font.ok()) << c.column << " = " << c.expr;
        EXPECT_EQ(font.error().kind, base::ErrorKind::Database) << c.column;
    }
}

TEST_F(FontStore, GetFontErrors) {
    auto conn = db_->conn();
    // Spliced into the SQL between quotes, this id would turn the condition into one that is true
    // for the stored row. As a bound value it is just an id that matches nothing, and the message
    // repeats it unchanged.
    const std::string missing = "nope' OR '1'='1";
    auto none = get_font_by_id(*conn, missing);
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().display(), "font not found: " + missing);

    // The row is still found by its id but no longer converts, so the error must be a database
    // error and not "font not found".
    ASSERT_TRUE(conn->exec("UPDATE fonts SET units_per_em = 70000").ok());
    auto bad = get_font_by_id(*conn, font_.id);
    ASSERT_FALSE(bad.ok());
    // Only the prefix is pinned; rfind with position 0 matches at the start or not at all.
    EXPECT_EQ(bad.error().display().rfind("database error: ", 0), 0u) << bad.error().display();
}

// Inserts a row that names seven columns and leaves the rest to the table, as a row would look
// that never got values for the others. It must read without error, and its JSON must carry empty
// strings and an empty list in their place.
TEST_F(FontStore, RowFromBeforeVersionFour) {
    {
        // The inner block ends this connection handle before the test takes another one.
        auto conn = db_->conn();
        ASSERT_TRUE(conn->exec("INSERT INTO fonts (id, path, sha256, family_name, panose, script_support, indexed_at)"
                               " VALUES ('old', '/f/old.ttf', 'old', 'Old', x'00', x'', '2024-01-01T00:00:00Z')")
                        .ok());
    }
    auto conn = db_->conn();
    auto old = get_font_by_id(*conn, "old");
    ASSERT_TRUE(old.ok()) << old.error().display();
    EXPECT_TRUE(old->unicode_blocks.empty());
    EXPECT_EQ(old->outline_metrics, OutlineMetrics{});
    EXPECT_EQ(old->units_per_em, 1000);
    EXPECT_EQ(old->weight_class, 400);
    Json j = font_to_json(*old);
    EXPECT_EQ(j["unicodeBlocks"].dump(), "[]");
    EXPECT_EQ(j["licenseUrl"], "");
    EXPECT_EQ(j["licenseType"], "");
    EXPECT_EQ(j["origin"], "");
    // Compared with the encoder's own text, so the API output and the stored form of default
    // metrics can't drift apart.
    EXPECT_EQ(j["outlineMetrics"].dump(), encode_outline_metrics(OutlineMetrics{}));
}

TEST_F(FontStore, UpsertReplacesTheWholeRow) {
    // Changes the row behind the record's back. Both values have to be gone after the next upsert,
    // which shows that it overwrites columns and doesn't merge with what is there.
    ASSERT_TRUE(db_->conn()->exec("UPDATE fonts SET license_type = 'commercial', origin = 'marketplace:x'").ok());
    FontRecord again = font_;
    again.path = "/elsewhere/copy.ttf";
    // An empty URL or origin is written as NULL and read back as an empty string. That is why the
    // record still compares equal below while typeof reports "null".
    again.license_url.clear();
    again.origin.clear();
    auto conn = db_->conn();
    ASSERT_TRUE(upsert_font(*conn, again).ok());
    auto back = get_font_by_id(*conn, font_.id).value();
    EXPECT_EQ(back, again);
    EXPECT_EQ(back.license_type, "ofl");
    // The count proves that the second write with the same id replaced the row instead of adding
    // one. With a single row in the table, the plain columns beside count(*) can only come from
    // that row.
    auto st = conn->prepare("SELECT count(*), typeof(license_url), typeof(origin), path FROM fonts").value();
    ASSERT_TRUE(st.step().value());
    EXPECT_EQ(st.column_int64(0), 1);
    EXPECT_EQ(st.column_text(1), "null");
    EXPECT_EQ(st.column_text(2), "null");
    EXPECT_EQ(st.column_text(3), "/elsewhere/copy.ttf");
}

// NaN and infinity have no spelling in JSON, so a sub-record holding one can't survive storage.
// The write still succeeds, and the loss covers the whole list or struct around the value, while
// the features, kept in a column of their own, come back intact.
TEST_F(FontStore, NotFiniteSubRecordValuesComeBackAsDefaults) {
    FontRecord f = font_;
    f.axes[0].min_value = std::nanf("");
    f.named_instances[0].coordinates[0].second = INFINITY;
    f.outline_metrics.centroid_x = -INFINITY;
    auto conn = db_->conn();
    ASSERT_TRUE(upsert_font(*conn, f).ok());
    auto back = get_font_by_id(*conn, f.id).value();
    EXPECT_TRUE(back.axes.empty());
    EXPECT_TRUE(back.named_instances.empty());
    EXPECT_EQ(back.outline_metrics, OutlineMetrics{});
    EXPECT_EQ(back.open_type_features, f.open_type_features);
}

TEST_F(FontStore, TextThatIsNotUtf8IsRefusedAndNothingWritten) {
    // Uses an id other than the fixture's, so the lookup at the end can tell that no row was
    // written.
    FontRecord f = test::sample_font(std::string(64, 'b'));
    f.family_name = "Bad\xFF";
    auto conn = db_->conn();
    auto st = upsert_font(*conn, f);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(st.error().display(), "database error: invalid UTF-8 text in family_name");
    EXPECT_EQ(get_font_by_id(*conn, f.id).error().kind, base::ErrorKind::FontNotFound);
}

// One statement serves three calls, and the middle one fails. The failure must leave the statement
// usable, with nothing of the refused record carried into the next row.
TEST_F(FontStore, PreparedUpsertServesManyRowsPastARefusedOne) {
    auto conn = db_->conn();
    auto upsert = prepare_upsert_font(*conn).value();
    FontRecord bad = test::sample_font(std::string(64, 'c'));
    bad.family_name = "Bad\xFF";
    const std::string ids[] = {std::string(64, 'd'), std::string(64, 'e')};
    ASSERT_TRUE(upsert_font(upsert, test::sample_font(ids[0])).ok());
    EXPECT_FALSE(upsert_font(upsert, bad).ok());
    ASSERT_TRUE(upsert_font(upsert, test::sample_font(ids[1])).ok());
    // Compares whole records, so a value left bound from an earlier call would show up in
    // whichever field it landed.
    for (const auto& id : ids) EXPECT_EQ(get_font_by_id(*conn, id).value(), test::sample_font(id));
    EXPECT_EQ(get_font_by_id(*conn, bad.id).error().kind, base::ErrorKind::FontNotFound);
}

}  // namespace
}  // namespace zelk::db
