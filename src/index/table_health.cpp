#include "index/table_health.h"

namespace zelk::index {

namespace {

bool at_least(Bytes t, std::uint64_t n) { return t.size() >= n; }

std::size_t os2_length_for_version(std::uint16_t version) {
    if (version == 0) return 78;
    if (version == 1) return 86;
    if (version <= 4) return 96;
    return 100;
}

bool readable(const FaceTables& face, std::uint32_t tag, Bytes t) {
    switch (tag) {
        case make_tag("cmap"): {
            auto n = read_u16(t, 2);
            return n && at_least(t, 4 + 8ull * *n);
        }
        case make_tag("head"): return at_least(t, 54);
        case make_tag("hhea"): return at_least(t, 36);
        case make_tag("hmtx"): {
            auto hhea = face.table(make_tag("hhea"));
            if (!hhea || !at_least(*hhea, 36)) return false;
            return at_least(t, 4ull * *read_u16(*hhea, 34));
        }
        case make_tag("maxp"): {
            auto major = read_u16(t, 0);
            return at_least(t, 6) && (*major != 1 || at_least(t, 32));
        }
        case make_tag("name"): {
            auto format = read_u16(t, 0);
            auto count = read_u16(t, 2);
            if (!format || !count) return false;
            if (*format == 0) return at_least(t, 6 + 12ull * *count);
            auto lang_tags = read_u16(t, 6 + 12ull * *count);
            return lang_tags && at_least(t, 8 + 12ull * *count + 4ull * *lang_tags);
        }
        case make_tag("post"): {
            auto major = read_u16(t, 0);
            if (!major || !at_least(t, 4)) return false;
            if (*major != 2) return at_least(t, 32);
            auto glyphs = read_u16(t, 32);
            return glyphs && at_least(t, 34 + 2ull * *glyphs);
        }
        case make_tag("OS/2"): {
            auto version = read_u16(t, 0);
            return version && at_least(t, os2_length_for_version(*version));
        }
        default: return true;
    }
}

}  // namespace

bool table_readable(const FaceTables& face, std::uint32_t tag) {
    auto t = face.table(tag);
    return t && readable(face, tag, *t);
}

std::optional<std::uint16_t> os2_weight_class(const FaceTables& face) {
    if (!table_readable(face, make_tag("OS/2"))) return std::nullopt;
    return read_u16(*face.table(make_tag("OS/2")), 4);
}

bool gsub_lists_feature(const FaceTables& face, std::uint32_t feature_tag) {
    auto gsub = face.table(make_tag("GSUB"));
    if (!gsub) return false;
    auto major = read_u16(*gsub, 0);
    auto minor = read_u16(*gsub, 2);
    if (!major || !minor) return false;
    std::size_t header = (*major == 1 && *minor >= 1) ? 14 : 10;
    if (!at_least(*gsub, header)) return false;
    auto list = *read_u16(*gsub, 6);
    auto count = read_u16(*gsub, list);
    if (list == 0 || !count || !fits(*gsub, list + 2, std::size_t{*count} * 6)) return false;
    for (std::size_t i = 0; i < *count; ++i) {
        if (read_u32(*gsub, list + 2 + i * 6) == feature_tag) return true;
    }
    return false;
}

}  // namespace zelk::index
