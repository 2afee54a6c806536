/*
 * Builds one database record per face from a font file's bytes. The file's facts are gathered once
 * and shared by its faces; each face then goes through names, style, character map, letter shapes,
 * category, metrics, coverage and layout features. Later steps use earlier results: the slant
 * needs the style bits, the letter shapes need the map and the slant, and the category needs the
 * letter shapes. A large file is hashed on another thread meanwhile, and its digest is written
 * into the records at the end.
 */
#include "index/face_extract.h"

#include <future>
#include <system_error>

#include "base/sha256.h"
#include "base/text_case.h"
#include "base/utf8.h"
#include "db/timestamp.h"
#include "index/cmap_table.h"
#include "index/fixed_tables.h"
#include "index/face_category.h"
#include "index/font_file.h"
#include "index/layout_features.h"
#include "index/letterforms.h"
#include "index/license_classifier.h"
#include "index/name_table.h"
#include "index/script_letters.h"
#include "index/unicode_blocks.h"
#include "index/variations.h"

namespace zelk::index {

namespace {

constexpr std::size_t kDigestAsideBytes = std::size_t{4} << 20;
constexpr std::uint16_t kFsItalic = 1u << 0;
constexpr std::uint16_t kFsUseTypoMetrics = 1u << 7;
constexpr std::uint16_t kFsOblique = 1u << 9;

// Short vendor ids are padded at the end, so "ABC " becomes "ABC". Bytes that are not valid UTF-8
// still give text, through the lossy conversion.
std::string vendor_text(const std::array<std::uint8_t, 4>& bytes) {
    auto text = base::lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return std::string(base::trim_unicode_white_space_end(text));
}

// Leaves the family names and description unset; extract_face() adds them before it asks for the
// category. Without an OS/2 table the fields taken from it stay empty instead of holding a
// misleading 0.
CategoryEvidence category_evidence(const FaceTables& face, const std::optional<Os2Table>& os2,
                                   const Letterforms& letters, bool slanted) {
    CategoryEvidence e;
    e.serif.glyph_serifs = letters.serifs;
    if (os2) {
        e.serif.panose_serif_style = os2->panose[1];
        e.serif.family_class = os2->family_class;
        e.panose_family = os2->panose[0];
        e.panose_proportion = os2->panose[3];
    }
    e.fixed_pitch_flag = is_fixed_pitch(face);
    e.slanted = slanted;
    e.swash_capitals = letters.swash_capitals;
    e.equal_advances = letters.equal_advances;
    return e;
}

// An OS/2 table decides alone. Only without one are the head table's style bits used, bit 0 for
// bold and bit 1 for italic: a value of 3 gives weight 700 and italic, and no head table at all
// gives 400 upright.
void weight_and_slant(db::FontRecord& r, const std::optional<Os2Table>& os2, const std::optional<HeadTable>& head) {
    if (os2) {
        r.weight_class = os2->weight_class;
        r.is_italic = (os2->fs_selection & (kFsItalic | kFsOblique)) != 0;
        return;
    }
    std::uint16_t mac_style = head ? head->mac_style : 0;
    r.weight_class = (mac_style & 1) ? 700 : 400;
    r.is_italic = (mac_style & 2) != 0;
}

void vertical_metrics(db::FontRecord& r, const FaceTables& face, const std::optional<Os2Table>& os2,
                      const std::optional<HeadTable>& head, const Letterforms& letters) {
    float ascent = 0, descent = 0;
    // The font's own flag puts the typographic values first; otherwise hhea is used.
    if (os2 && (os2->fs_selection & kFsUseTypoMetrics)) {
        ascent = os2->typo_ascender;
        descent = os2->typo_descender;
    } else if (auto hhea = read_hhea(face)) {
        ascent = hhea->ascender;
        descent = hhea->descender;
    }
    // Two zeros count as no answer, and OS/2 is asked again: its typographic pair first, even
    // without the flag, then the Windows pair.
    if (ascent == 0 && descent == 0 && os2) {
        if (os2->typo_ascender != 0 || os2->typo_descender != 0) {
            ascent = os2->typo_ascender;
            descent = os2->typo_descender;
        } else {
            ascent = os2->win_ascent;
            // The Windows descent is a positive distance below the baseline, so it is negated to
            // match the other sources: 200 becomes -200.
            descent = -static_cast<float>(os2->win_descent);
        }
    }
    // Without a usable em size the divisor is 1, which leaves the values in font units and avoids
    // a division by zero.
    float d = (head && head->units_per_em != 0) ? static_cast<float>(head->units_per_em) : 1.0f;
    // OS/2 before version 2 has no heights, and many fonts leave them 0: the ink of the letters
    // answers then.
    auto height = [&](const std::optional<std::int16_t>& stated, const std::optional<float>& drawn) {
        // A stated height of 500 in an em of 1000 gives 0.5. Zero or negative values fall through
        // to the drawn height, and 0 is the result when neither is positive.
        if (stated && *stated > 0) return static_cast<float>(*stated) / d;
        return drawn && *drawn > 0 ? *drawn / d : 0.0f;
    };
    r.x_height_em = height(os2 ? os2->x_height : std::nullopt, letters.x_height);
    r.cap_height_em = height(os2 ? os2->cap_height : std::nullopt, letters.cap_height);
    r.ascender_em = ascent / d;
    r.descender_em = descent / d;
}

std::uint32_t letter_glyph(const std::optional<CharMap>& map, std::uint32_t cp) {
    if (!map) return 0;
    return symbol_aware_glyph(*map, cp);
}

db::OutlineMetrics shape_metrics(const OutlineSource& outlines, const std::optional<CharMap>& map,
                                 const std::optional<HeadTable>& head) {
    // A missing head table is taken as an em of 1000, unlike one that states 0, which ends the
    // measurement below.
    float u = head ? static_cast<float>(head->units_per_em) : 1000.0f;
    // A zero em would turn every ratio into a division by zero; such a face gets no metrics.
    if (u == 0) return {};
    auto draw = [&](std::uint32_t cp) -> std::optional<MetricsPen> {
        // Glyph 0 stands for unmapped and must not be drawn, or the missing-character shape would
        // be measured as a letter.
        auto g = letter_glyph(map, cp);
        if (g == 0) return std::nullopt;
        return outlines.draw(g, u);
    };
    return outline_metrics(draw('o'), draw('l'), u);
}

}  // namespace

// The digest in the file facts may still be empty here. The id and digest set from it are then
// provisional, and parse_font_bytes() replaces both.
db::FontRecord extract_face(const FaceTables& face, const OutlineSource& outlines, const FileFacts& file,
                            std::uint32_t face_index) {
    db::FontRecord r;
    r.id = db::font_id(file.sha256, face_index);
    r.path = file.path;
    r.sha256 = file.sha256;
    NameIndex names(face);
    auto text = [&](std::uint16_t id) { return names.get(id).value_or(""); };
    // Names 16 and 17 hold the typographic family and style; older or simpler fonts give only 1
    // and 2.
    r.family_name = names.get(16).value_or(text(1));
    r.subfamily_name = names.get(17).value_or(text(2));
    // Falls back to the family name, which must therefore be set first.
    r.full_name = names.get(4).value_or(r.family_name);
    r.postscript_name = text(6);
    r.manufacturer = text(8);
    r.designer = text(9);
    r.license = text(13);
    r.version = text(5);
    r.license_url = text(14);
    r.license_type = classify_license(r.license, r.license_url).value_or("");

    auto os2 = read_os2(face);
    auto head = read_head(face);
    if (os2) {
        r.vendor_id = vendor_text(os2->vendor_id);
        r.panose = os2->panose;
    }
    weight_and_slant(r, os2, head);
    auto map = best_char_map(face);
    // Wider than the record's italic flag: a nonzero italic angle in the post table also counts.
    // It has to come after weight_and_slant(), which sets that flag.
    bool slanted = r.is_italic || post_italic_angle(face).value_or(0) != 0;
    Letterforms letters = map ? read_letterforms(outlines, *map, slanted) : Letterforms{};
    // Both family names are searched for telling words, and the space keeps the last word of one
    // from running into the first of the other.
    std::string family_names = names.get(16).value_or("") + " " + names.get(1).value_or("");
    std::string description = names.get(10).value_or("");
    CategoryEvidence evidence = category_evidence(face, os2, letters, slanted);
    evidence.serif.family_names = family_names;
    evidence.serif.description = description;
    auto category = face_category(evidence);
    r.category = category.category;
    r.is_serif = category.is_serif;
    r.is_mono = category.is_mono;
    r.is_variable = is_variable_face(face);
    r.units_per_em = head ? head->units_per_em : 0;
    // Class 5 is the normal width.
    r.width_class = os2 ? os2->width_class : 5;
    vertical_metrics(r, face, os2, head, letters);
    r.format = file.format;

    std::vector<std::uint32_t> code_points;
    // Without a map the list stays empty, so blocks and scripts are both worked out from no code
    // points.
    if (map) code_points = mapped_code_points(*map);
    r.unicode_blocks = blocks_bitset(code_points);
    r.script_support = script_support(code_points);

    r.num_glyphs = read_num_glyphs(face).value_or(0);
    r.file_size = file.file_size;
    r.axes = variation_axes(face, names);
    r.named_instances = named_instances(face, names);
    r.open_type_features = summarize_features(feature_entries(face));
    r.outline_metrics = shape_metrics(outlines, map, head);
    r.indexed_at = file.indexed_at;
    return r;
}

// A file whose faces cannot be opened fails as a whole. Otherwise each face gives one record, in
// face order, and the loop index serves as the face number for both the outlines and the record's
// id.
Result<std::vector<db::FontRecord>> parse_font_bytes(Bytes bytes, const std::filesystem::path& path) {
    // A big file's digest is computed beside its faces, so the largest collections do not set
    // the length of a whole scan on their own.
    std::future<std::string> digest;
    if (bytes.size() >= kDigestAsideBytes) {
        try {
            // The task holds a view, not a copy, so the bytes must outlive it. An early return
            // keeps to this as well, because the destructor of a future from std::async waits for
            // its task.
            digest = std::async(std::launch::async, [bytes] { return base::sha256_hex(bytes); });
        } catch (const std::system_error&) {
        }
    }
    FileFacts file;
    if (!digest.valid()) file.sha256 = base::sha256_hex(bytes);
    file.format = detect_format(bytes, path.native());
    file.indexed_at = db::now_rfc3339();
    file.path = base::lossy_utf8(path.native());
    file.file_size = bytes.size();
    ZELK_TRY(auto faces, open_faces(bytes));
    std::vector<db::FontRecord> records;
    records.reserve(faces.size());
    OutlineLibrary library;
    for (std::uint32_t i = 0; i < faces.size(); ++i) {
        OutlineSource outlines(library, bytes, i);
        records.push_back(extract_face(faces[i], outlines, file, i));
    }
    if (digest.valid()) {
        // Waits for the task if it is still running. The result can be taken only once, so it is
        // stored before the loop uses it.
        file.sha256 = digest.get();
        for (std::uint32_t i = 0; i < records.size(); ++i) {
            // The id depends on the digest, so both are replaced together, with the same face
            // number as before.
            records[i].id = db::font_id(file.sha256, i);
            records[i].sha256 = file.sha256;
        }
    }
    return records;
}

}  // namespace zelk::index
