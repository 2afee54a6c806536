/*
 * Reads selected fields straight from the raw bytes of five font tables. Each reader looks up its
 * table by tag and proves the length before it dereferences the optional values at fixed offsets,
 * so the length test must stay ahead of the reads.
 */
#include "index/fixed_tables.h"

namespace zelk::index {

std::optional<HeadTable> read_head(const FaceTables& face) {
    auto t = face.table(make_tag("head"));
    // The furthest read ends at byte 46, well inside the 54 required here.
    if (!t || t->size() < 54) return std::nullopt;
    return HeadTable{*read_u16(*t, 18), *read_u16(*t, 44)};
}

std::optional<HheaTable> read_hhea(const FaceTables& face) {
    auto t = face.table(make_tag("hhea"));
    if (!t || t->size() < 36) return std::nullopt;
    return HheaTable{*read_i16(*t, 4), *read_i16(*t, 6)};
}

std::optional<std::uint16_t> read_num_glyphs(const FaceTables& face) {
    auto t = face.table(make_tag("maxp"));
    if (!t) return std::nullopt;
    // No length test is needed, as the optional from read_u16 is passed on unchanged.
    return read_u16(*t, 4);
}

bool is_fixed_pitch(const FaceTables& face) {
    auto t = face.table(make_tag("post"));
    if (!t || t->size() < 32) return false;
    auto version = *read_u32(*t, 0);
    if (version == 0x00020000) {
        // Version 2 carries a glyph name index after the header.
        auto count = read_u16(*t, 32);
        // The names index starts at 34, after the count. With 3 glyphs it needs 6 bytes, so the
        // table must reach byte 40.
        if (!count || !fits(*t, 34, std::size_t{*count} * 2)) return false;
    }
    return *read_u32(*t, 12) != 0;
}

std::optional<float> post_italic_angle(const FaceTables& face) {
    auto t = face.table(make_tag("post"));
    if (!t || t->size() < 32) return std::nullopt;
    // The angle is signed 16.16 fixed point: 0xFFF40000 reads as -786432, and dividing by 65536
    // gives -12 degrees.
    return static_cast<float>(static_cast<std::int32_t>(*read_u32(*t, 4))) / 65536.0f;
}

std::optional<Os2Table> read_os2(const FaceTables& face) {
    auto t = face.table(make_tag("OS/2"));
    if (!t) return std::nullopt;
    auto version = read_u16(*t, 0);
    if (!version) return std::nullopt;
    // Versions above 5 are held to the 100-byte minimum as well.
    std::size_t need = *version == 0 ? 78 : *version == 1 ? 86 : *version <= 4 ? 96 : 100;
    if (t->size() < need) return std::nullopt;
    Os2Table os2;
    os2.version = *version;
    os2.weight_class = *read_u16(*t, 4);
    os2.width_class = *read_u16(*t, 6);
    os2.family_class = (*t)[30];
    for (std::size_t i = 0; i < 10; ++i) os2.panose[i] = (*t)[32 + i];
    for (std::size_t i = 0; i < 4; ++i) os2.vendor_id[i] = (*t)[58 + i];
    os2.fs_selection = *read_u16(*t, 62);
    os2.typo_ascender = *read_i16(*t, 68);
    os2.typo_descender = *read_i16(*t, 70);
    os2.win_ascent = *read_u16(*t, 74);
    os2.win_descent = *read_u16(*t, 76);
    // Older versions end before these offsets, so both heights stay empty instead of reading as 0.
    if (*version >= 2) {
        os2.x_height = *read_i16(*t, 86);
        os2.cap_height = *read_i16(*t, 88);
    }
    return os2;
}

}  // namespace zelk::index
