/*
 * Reads the name table once, keeps the best-ranked record for each name id, and decodes a string
 * only when it is asked for. Header reading clamps the record and tag counts to what the table
 * holds, and the later unchecked reads rely on those counts. Chosen texts are subspans of the
 * table, so its bytes must outlive the index.
 */
#include "index/name_table.h"

#include "index/name_languages.h"
#include "index/text_decode.h"

namespace zelk::index {

namespace {

struct NameRecord {
    std::uint16_t platform, encoding, language, name_id;
    Bytes text;
};

struct NameTable {
    Bytes table;
    std::uint16_t format = 0;
    std::size_t count = 0;       // records whose header fits
    std::size_t storage = 0;     // offset of string storage
    std::size_t tag_count = 0;   // language tags (format 1) whose header fits
    std::size_t tags_at = 0;
};

std::optional<NameTable> read_header(Bytes table) {
    auto format = read_u16(table, 0), count = read_u16(table, 2), storage = read_u16(table, 4);
    if (!format || !count || !storage) return std::nullopt;
    // The three reads above prove at least 6 bytes, so the subtraction cannot wrap. A 66-byte
    // table claiming 10 records keeps 5.
    NameTable t{table, *format, std::min<std::size_t>(*count, (table.size() - 6) / 12), *storage, 0, 0};
    if (t.format == 1 && t.count == *count) {
        // The tag count follows the records directly: with 2 records it sits at byte 30 and the
        // tags start at 32. If records were cut off there is no room for tags, and tag_count stays
        // 0.
        t.tags_at = 6 + t.count * 12 + 2;
        if (auto tags = read_u16(table, t.tags_at - 2)) {
            t.tag_count = fits(table, t.tags_at, 0) ? std::min<std::size_t>(*tags, (table.size() - t.tags_at) / 4) : 0;
        }
    }
    return t;
}

std::optional<Bytes> string_at(const NameTable& t, std::size_t length, std::size_t offset) {
    // Offsets are relative to the string storage. A string must fit completely; it is never
    // shortened.
    if (!fits(t.table, t.storage, 0) || !fits(t.table, t.storage + offset, length)) return std::nullopt;
    return t.table.subspan(t.storage + offset, length);
}

// The caller keeps i below t.count, which guarantees the 12 header bytes dereferenced here. Only
// the text can still be out of range, giving nullopt.
std::optional<NameRecord> record(const NameTable& t, std::size_t i) {
    std::size_t at = 6 + i * 12;
    NameRecord r{*read_u16(t.table, at), *read_u16(t.table, at + 2), *read_u16(t.table, at + 4),
                 *read_u16(t.table, at + 6), {}};
    auto text = string_at(t, *read_u16(t.table, at + 8), *read_u16(t.table, at + 10));
    if (!text) return std::nullopt;
    r.text = *text;
    return r;
}

NameLanguage language_of(const NameTable& t, const NameRecord& r) {
    if (t.format == 1 && r.language >= 0x8000) {
        // In format 1, ids from 0x8000 up index the language tags, so 0x8002 is tag 2.
        std::size_t index = r.language - 0x8000u;
        if (index >= t.tag_count) return NameLanguage::Unknown;
        std::size_t at = t.tags_at + index * 4;
        auto tag = string_at(t, *read_u16(t.table, at), *read_u16(t.table, at + 2));
        if (!tag) return NameLanguage::Unknown;
        auto text = utf16be_to_utf8(*tag);
        if (text == "en-US") return NameLanguage::EnUs;
        if (text == "en") return NameLanguage::En;
        // Tags are matched exactly, so "en-GB" ranks with the other languages.
        return NameLanguage::Other;
    }
    return platform_language(r.platform, r.language);
}

std::string decode(std::uint16_t platform, std::uint16_t encoding, Bytes text) {
    if (platform == 0 || (platform == 3 && (encoding == 0 || encoding == 1 || encoding == 10))) {
        return utf16be_to_utf8(text);
    }
    if (platform == 1 && encoding == 0) return mac_roman_to_utf8(text);
    // Unsupported encodings give empty text, which get() returns as a present name.
    return {};
}

// 0 en-US, 1 plain English, 2 no known language, 3 any other.
int rank_of(NameLanguage language) {
    switch (language) {
        case NameLanguage::EnUs: return 0;
        case NameLanguage::En: return 1;
        case NameLanguage::Unknown: return 2;
        case NameLanguage::Other: return 3;
    }
    return 3;
}

}  // namespace

NameIndex::NameIndex(const FaceTables& face) {
    auto table = face.table(make_tag("name"));
    if (!table) return;
    auto t = read_header(*table);
    if (!t) return;
    for (std::size_t i = 0; i < t->count; ++i) {
        auto r = record(*t, i);
        // A record with unreadable text cannot claim its id, so a worse-ranked readable one may
        // still be chosen.
        if (!r) continue;
        int rank = rank_of(language_of(*t, *r));
        // A new entry starts at rank 4, which any real rank from 0 to 3 beats.
        auto& choice = chosen_[r->name_id];
        // The first record of the best rank wins.
        if (rank < choice.rank) choice = {rank, r->text, r->platform, r->encoding};
    }
}

std::optional<std::string> NameIndex::get(std::uint16_t name_id) const {
    auto it = chosen_.find(name_id);
    if (it == chosen_.end()) return std::nullopt;
    return decode(it->second.platform, it->second.encoding, it->second.text);
}

std::optional<std::string> name_string(const FaceTables& face, std::uint16_t name_id) {
    // Builds the whole index for one lookup; keep a NameIndex when several ids are needed.
    return NameIndex(face).get(name_id);
}

}  // namespace zelk::index
