/*
 * Moves font records between the fonts table and the program, with one column order shared by
 * reads and writes. A full row becomes either a FontRecord through font_from_row or front-end JSON
 * text through FontRowWriter, which skips the record and applies the same fallbacks. Writing goes
 * through a prepared upsert statement that can be reused for many fonts. Database errors are
 * passed up to the caller, while unreadable stored JSON only costs the field its value.
 */
#include "db/font_store.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>
#include <sqlite3.h>

#include "db/font_json.h"
#include "base/utf8.h"
#include "base/json_writer.h"

namespace zelk::db {

// The position of a name here is its column index in font_from_row and write_row, counted from 0,
// and its parameter number in upsert_font, counted from 1. Moving, adding or removing a name means
// changing all three, and the placeholder count of 38 as well.
const char* const FONT_COLUMNS =
    "id, path, sha256, family_name, subfamily_name, full_name, postscript_name, vendor_id, manufacturer, "
    "designer, license, version, license_url, license_type, origin, category, is_serif, is_mono, is_italic, "
    "is_variable, panose, units_per_em, weight_class, width_class, x_height_em, cap_height_em, ascender_em, "
    "descender_em, format, script_support, unicode_blocks, num_glyphs, file_size, axes_json, instances_json, "
    "features_json, outline_metrics_json, indexed_at";

namespace {

// The 15 text columns that lead FONT_COLUMNS.
constexpr const char* kTextColumnNames[] = {
    "id",        "path",         "sha256",   "family_name", "subfamily_name", "full_name",    "postscript_name",
    "vendor_id", "manufacturer", "designer", "license",     "version",        "license_url", "license_type",
    "origin"};

Result<std::uint16_t> get_u16(const Statement& row, int col) {
    ZELK_TRY(std::int64_t value, row.get_int64(col));
    // Checked before narrowing, because the cast would wrap: 65536 would turn into 0 and pass as a
    // real value.
    if (value < 0 || value > 65535)
        return AppError::database(fmt::format("integer {} out of range at index {}", value, col));
    return static_cast<std::uint16_t>(value);
}

Result<float> get_f32(const Statement& row, int col) {
    ZELK_TRY(double value, row.get_double(col));
    return static_cast<float>(value);
}

// Empty pieces are dropped: "latn,,cyrl," gives "latn" and "cyrl", and an empty blob gives no
// names. The last piece ends at the text's size, which moves start past the end and stops the
// loop.
std::vector<std::string> split_scripts(std::span<const std::uint8_t> bytes) {
    std::string text = base::lossy_utf8({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) names.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return names;
}

// The reverse of split_scripts for names that are not empty and hold no comma.
std::string join_scripts(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i) out += ',';
        out += names[i];
    }
    return out;
}

// A view only: the text must outlive the span.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

// The row must come from a SELECT of FONT_COLUMNS and already be stepped onto. The first column
// that cannot be read ends the call with its error, so a caller never gets a half-filled record.
Result<FontRecord> font_from_row(const Statement& r) {
    FontRecord f;
    std::string* required_texts[] = {&f.id,             &f.path,      &f.sha256,          &f.family_name,
                                     &f.subfamily_name, &f.full_name, &f.postscript_name, &f.vendor_id,
                                     &f.manufacturer,   &f.designer,  &f.license,         &f.version};
    for (int col = 0; col < 12; ++col) {
        ZELK_TRY(*required_texts[col], r.get_text(col));
    }
    ZELK_TRY(f.license_url, r.get_optional_text(12));
    ZELK_TRY(f.license_type, r.get_optional_text(13));
    ZELK_TRY(f.origin, r.get_optional_text(14));
    ZELK_TRY(std::string category, r.get_text(15));
    f.category = category_from_text(category);
    bool* flags[] = {&f.is_serif, &f.is_mono, &f.is_italic, &f.is_variable};
    for (int i = 0; i < 4; ++i) {
        ZELK_TRY(std::int64_t flag, r.get_int64(16 + i));
        *flags[i] = flag != 0;
    }
    ZELK_TRY(auto panose, r.get_blob(20));
    // A blob of another length is accepted: four bytes fill the first four numbers and leave six
    // zeros, and bytes after the tenth are ignored.
    std::copy_n(panose.begin(), std::min(panose.size(), f.panose.size()), f.panose.begin());
    ZELK_TRY(f.units_per_em, get_u16(r, 21));
    ZELK_TRY(f.weight_class, get_u16(r, 22));
    ZELK_TRY(f.width_class, get_u16(r, 23));
    ZELK_TRY(f.x_height_em, get_f32(r, 24));
    ZELK_TRY(f.cap_height_em, get_f32(r, 25));
    ZELK_TRY(f.ascender_em, get_f32(r, 26));
    ZELK_TRY(f.descender_em, get_f32(r, 27));
    ZELK_TRY(std::string format, r.get_text(28));
    f.format = format_from_text(format);
    ZELK_TRY(auto scripts, r.get_blob(29));
    f.script_support = split_scripts(scripts);
    ZELK_TRY(auto blocks, r.get_blob(30));
    f.unicode_blocks.assign(blocks.begin(), blocks.end());
    ZELK_TRY(std::int64_t glyphs, r.get_int64(31));
    f.num_glyphs = static_cast<std::uint32_t>(glyphs);
    ZELK_TRY(std::int64_t size, r.get_int64(32));
    // Undoes the signed cast in upsert_font, so even a size above the signed 64-bit maximum comes
    // back unchanged.
    f.file_size = static_cast<std::uint64_t>(size);

    // Stored JSON that cannot be decoded falls back to the empty or default value.
    ZELK_TRY(std::string axes, r.get_text(33));
    // Only a failed decode is forgiven. A failed read of the column itself has already returned
    // its error above.
    if (auto decoded = decode_axes(axes); decoded.ok()) f.axes = std::move(decoded).value();
    ZELK_TRY(std::string instances, r.get_text(34));
    if (auto decoded = decode_instances(instances); decoded.ok()) f.named_instances = std::move(decoded).value();
    ZELK_TRY(std::string features, r.get_text(35));
    if (auto decoded = decode_features(features); decoded.ok()) f.open_type_features = std::move(decoded).value();
    // Unlike the other JSON columns, this one may be NULL, which leaves all metrics at 0.
    if (r.column_type(36) != SQLITE_NULL) {
        ZELK_TRY(std::string metrics, r.get_text(36));
        if (auto decoded = decode_outline_metrics(metrics); decoded.ok()) f.outline_metrics = decoded.value();
    }
    ZELK_TRY(f.indexed_at, r.get_text(37));
    return f;
}

// Remembers the last stored text of one column with its written form, so a run of rows holding the
// same text, such as "[]", is decoded and encoded once. The null flag is part of the comparison
// because NULL and an empty text can look the same as a view. The returned reference points into
// last and holds only until the next call for that column replaces it.
template <typename Rewrite>
const std::string& FontRowWriter::rewrite(Rewritten& last, const Statement& row, int col, Rewrite&& to_written) {
    const bool null = row.column_is_null(col);
    const auto stored = row.column_text_view(col);
    if (!last.set || last.null != null || last.stored != stored) {
        last = {true, null, std::string(stored), to_written(stored)};
    }
    return last.written;
}

// Writes one row and uses the first successful one to estimate the room for the rest. After an
// error, out is not cut back to its earlier length here, so the caller must not take its contents
// as complete JSON.
Status FontRowWriter::append(std::string& out, const Statement& r) {
    const std::size_t start = out.size();
    ZELK_CHECK(write_row(out, r));
    if (!reserved_) {
        reserved_ = true;
        // One byte is added to leave room for a separator between rows. With a first row of 799
        // bytes and 101 expected rows, the reserve is 100 * 800 * 5 / 4 = 100,000 bytes beyond the
        // current text, a quarter more than the sample suggests.
        const std::size_t row_bytes = out.size() - start + 1;
        if (expected_rows_ > 1) base::reserve_json_text(out, out.size() + (expected_rows_ - 1) * row_bytes * 5 / 4);
    }
    return base::ok_status();
}

// Reads the same columns as font_from_row in the same order, and writes keys as it goes. A change
// to a column's fallback or range in one of the two belongs in the other, or the same font will
// look different depending on the path taken.
Status FontRowWriter::write_row(std::string& out, const Statement& r) {
    static constexpr std::string_view kTextKeys[] = {
        "id",        "path",         "sha256",   "familyName", "subfamilyName", "fullName",   "postscriptName",
        "vendorId",  "manufacturer", "designer", "license",    "version",       "licenseUrl", "licenseType",
        "origin"};
    base::JsonWriter w(out);
    w.begin_object();
    for (int col = 0; col < 15; ++col) {
        std::string_view text;
        // The last three texts are optional: NULL skips the read and goes out as "". The first
        // twelve are read without this test.
        if (col < 12 || !r.column_is_null(col)) {
            ZELK_TRY(text, r.get_text_view(col));
        }
        w.key(kTextKeys[col]).string(text);
    }
    ZELK_TRY(auto category, r.get_text_view(15));
    // Passing through the enum means the front end only sees the five known categories. An unknown
    // stored text goes out as "sans-serif".
    w.key("category").string(to_text(category_from_text(category)));
    static constexpr std::string_view kFlagKeys[] = {"isSerif", "isMono", "isItalic", "isVariable"};
    for (int i = 0; i < 4; ++i) {
        ZELK_TRY(std::int64_t flag, r.get_int64(16 + i));
        w.key(kFlagKeys[i]).boolean(flag != 0);
    }
    ZELK_TRY(auto panose_bytes, r.get_blob(20));
    // Zeroed first, so a short blob still gives ten numbers.
    std::array<std::uint8_t, 10> panose{};
    std::copy_n(panose_bytes.begin(), std::min(panose_bytes.size(), panose.size()), panose.begin());
    w.key("panose").begin_array();
    for (auto b : panose) w.u64(b);
    w.end_array();
    static constexpr std::string_view kU16Keys[] = {"unitsPerEm", "weightClass", "widthClass"};
    for (int i = 0; i < 3; ++i) {
        // An out-of-range value fails the whole row here, just as in font_from_row.
        ZELK_TRY(std::uint16_t value, get_u16(r, 21 + i));
        w.key(kU16Keys[i]).u64(value);
    }
    static constexpr std::string_view kF32Keys[] = {"xHeightEm", "capHeightEm", "ascenderEm", "descenderEm"};
    for (int i = 0; i < 4; ++i) {
        ZELK_TRY(float value, get_f32(r, 24 + i));
        w.key(kF32Keys[i]).f32(value);
    }
    ZELK_TRY(auto format, r.get_text_view(28));
    w.key("format").string(to_text(format_from_text(format)));
    ZELK_TRY(auto scripts, r.get_blob(29));
    w.key("scriptSupport").begin_array();
    for (const auto& name : split_scripts(scripts)) w.string(name);
    w.end_array();
    ZELK_TRY(auto blocks, r.get_blob(30));
    w.key("unicodeBlocks").begin_array();
    for (auto b : blocks) w.u64(b);
    w.end_array();
    ZELK_TRY(std::int64_t glyphs, r.get_int64(31));
    w.key("numGlyphs").u64(static_cast<std::uint32_t>(glyphs));
    ZELK_TRY(std::int64_t size, r.get_int64(32));
    w.key("fileSize").u64(static_cast<std::uint64_t>(size));

    // Stored JSON that cannot be decoded goes out as the empty or default value.
    ZELK_CHECK(r.get_text_view(33));
    w.key("axes").raw(rewrite(axes_, r, 33, [](std::string_view t) {
        auto decoded = decode_axes(t);
        // The value is encoded afresh instead of passing the stored text on. raw therefore
        // receives only JSON that the encoder wrote, with its fixed key order and without unknown
        // keys.
        return encode_axes(decoded.ok() ? decoded.value() : std::vector<VariationAxis>{});
    }));
    ZELK_CHECK(r.get_text_view(34));
    w.key("namedInstances").raw(rewrite(instances_, r, 34, [](std::string_view t) {
        auto decoded = decode_instances(t);
        return encode_instances(decoded.ok() ? decoded.value() : std::vector<NamedInstance>{});
    }));
    ZELK_CHECK(r.get_text_view(35));
    w.key("openTypeFeatures").raw(rewrite(features_, r, 35, [](std::string_view t) {
        auto decoded = decode_features(t);
        return encode_features(decoded.ok() ? decoded.value() : OpenTypeFeatures{});
    }));
    // NULL is allowed here, so the checked read is made only when there is a value.
    if (!r.column_is_null(36)) ZELK_CHECK(r.get_text_view(36));
    w.key("outlineMetrics").raw(rewrite(metrics_, r, 36, [&](std::string_view t) {
        // The NULL case is settled before decoding and gives default metrics directly.
        auto decoded = r.column_is_null(36) ? Result<OutlineMetrics>(OutlineMetrics{}) : decode_outline_metrics(t);
        return encode_outline_metrics(decoded.ok() ? decoded.value() : OutlineMetrics{});
    }));
    ZELK_TRY(auto indexed_at, r.get_text_view(37));
    w.key("indexedAt").string(indexed_at);
    // The path was already read with a check in the first loop, so the unchecked view is enough.
    // The object must be closed by this call, since it may add the missing-file mark as the last
    // key.
    end_font_object(w, r.column_text_view(1), files_);
    return base::ok_status();
}

// The statement is meant to be prepared once and passed to upsert_font for each font. A row that
// collides on a unique key is replaced as a whole, so no old column value survives. The SQL text
// is built on the first call and kept.
Result<Statement> prepare_upsert_font(Connection& conn) {
    static const std::string sql =
        fmt::format("INSERT OR REPLACE INTO fonts ({}) VALUES ({})", FONT_COLUMNS, placeholders(38));
    return conn.prepare(sql);
}

// For a single font. It prepares a statement on each call, so a loop does better with the overload
// that takes one.
Status upsert_font(Connection& conn, const FontRecord& font) {
    ZELK_TRY(auto st, prepare_upsert_font(conn));
    return upsert_font(st, font);
}

// Expects a statement from prepare_upsert_font, whose parameters follow FONT_COLUMNS.
Status upsert_font(Statement& st, const FontRecord& f) {
    const std::string* texts[] = {&f.id,             &f.path,       &f.sha256,          &f.family_name,
                                  &f.subfamily_name, &f.full_name,  &f.postscript_name, &f.vendor_id,
                                  &f.manufacturer,   &f.designer,   &f.license,         &f.version,
                                  &f.license_url,    &f.license_type, &f.origin};
    // All texts are checked before the statement is touched, so a refused font binds and writes
    // nothing. The JSON columns need no such check, as their encoders replace invalid bytes.
    for (int col = 0; col < 15; ++col)
        if (!base::is_valid_utf8(*texts[col]))
            return AppError::database(fmt::format("invalid UTF-8 text in {}", kTextColumnNames[col]));
    if (!base::is_valid_utf8(f.indexed_at)) return AppError::database("invalid UTF-8 text in indexed_at");

    // SQLite refuses new bindings on a statement that has been stepped and not reset. Clearing
    // also drops the values of the previous font.
    st.reset();
    st.clear_bindings();
    for (int col = 0; col < 12; ++col) st.bind_text(col + 1, *texts[col]);
    // An empty optional text is stored as NULL, which write_row turns back into "".
    for (int col = 12; col < 15; ++col) {
        if (texts[col]->empty())
            st.bind_null(col + 1);
        else
            st.bind_text(col + 1, *texts[col]);
    }
    // Kept in a variable because bytes_of only views it.
    const std::string scripts = join_scripts(f.script_support);
    st.bind_text(16, to_text(f.category))
        .bind_int64(17, f.is_serif)
        .bind_int64(18, f.is_mono)
        .bind_int64(19, f.is_italic)
        .bind_int64(20, f.is_variable)
        .bind_blob(21, f.panose)
        .bind_int64(22, f.units_per_em)
        .bind_int64(23, f.weight_class)
        .bind_int64(24, f.width_class)
        .bind_double(25, f.x_height_em)
        .bind_double(26, f.cap_height_em)
        .bind_double(27, f.ascender_em)
        .bind_double(28, f.descender_em)
        .bind_text(29, to_text(f.format))
        .bind_blob(30, bytes_of(scripts))
        .bind_blob(31, f.unicode_blocks)
        .bind_int64(32, f.num_glyphs)
        .bind_int64(33, static_cast<std::int64_t>(f.file_size))
        .bind_text(34, encode_axes(f.axes))
        .bind_text(35, encode_instances(f.named_instances))
        .bind_text(36, encode_features(f.open_type_features))
        .bind_text(37, encode_outline_metrics(f.outline_metrics))
        .bind_text(38, f.indexed_at);
    return st.exec();
}

// A missing id is an error here, while get_font_path reports it as an empty result.
Result<FontRecord> get_font_by_id(Connection& conn, std::string_view id) {
    static const std::string sql = fmt::format("SELECT {} FROM fonts WHERE id = ?", FONT_COLUMNS);
    ZELK_TRY(auto st, conn.prepare(sql));
    st.bind_text(1, id);
    ZELK_TRY(bool found, st.step());
    if (!found) return AppError::font_not_found(std::string(id));
    return font_from_row(st);
}

// Keeps two outcomes apart: an ok result without a value means no such font, an error means the
// query failed.
Result<std::optional<std::string>> get_font_path(Connection& conn, std::string_view id) {
    ZELK_TRY(auto st, conn.prepare("SELECT path FROM fonts WHERE id = ?"));
    st.bind_text(1, id);
    ZELK_TRY(bool found, st.step());
    if (!found) return std::optional<std::string>();
    ZELK_TRY(std::string path, st.get_text(0));
    return std::optional<std::string>(std::move(path));
}

}  // namespace zelk::db
