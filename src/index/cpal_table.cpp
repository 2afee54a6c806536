/*
 * Turns a CPAL table into lists of red, green and blue values. The header size, the colour records
 * and the total colour count are checked in that order before any palette is built, and the later
 * untested reads rely on those checks.
 */
#include "index/cpal_table.h"

#include <algorithm>

#include "index/face_errors.h"

namespace zelk::index {

Result<std::vector<Palette>> read_palettes(const FaceTables& face) {
    std::vector<Palette> out;
    auto cpal = face.table(make_tag("CPAL"));
    if (!cpal || cpal->size() < 6) return out;
    const Bytes t = *cpal;
    auto version = read_u16(t, 0), entries = read_u16(t, 2), palettes = read_u16(t, 4), records = read_u16(t, 6);
    auto records_at = read_u32(t, 8);
    if (!version || !entries || !palettes || !records || !records_at) return out;
    // Versions other than 0 carry 12 more bytes after the palette indices, the first four being
    // the offset of the types. Three palettes in version 1 need 12 + 6 + 12 = 30 bytes.
    const std::size_t indices_at = 12, header = indices_at + 2 * std::size_t{*palettes} + (*version != 0 ? 12 : 0);
    if (t.size() < header) return out;
    if (*records_at == 0 || *records_at > t.size() || !fits(t, *records_at, 4 * std::size_t{*records})) return out;

    std::size_t types_at = 0;
    if (*version != 0) {
        auto offset = *read_u32(t, indices_at + 2 * std::size_t{*palettes});
        // A types array that does not fit is ignored, leaving each type at 0.
        if (offset != 0 && fits(t, offset, 4 * std::size_t{*palettes})) types_at = offset;
    }
    // Every palette may claim every record: count before building anything.
    std::uint64_t total = 0;
    // With 10 entries and 15 records, palettes starting at 0 and 10 count 10 and 5 colours.
    for (std::size_t i = 0; i < *palettes; ++i) {
        std::uint32_t first = *read_u16(t, indices_at + 2 * i);
        if (first < *records) total += std::min<std::uint32_t>(*entries, *records - first);
    }
    if (total > kMaxPaletteColours) return malformed("too many palette colours");

    out.resize(*palettes);
    for (std::size_t i = 0; i < *palettes; ++i) {
        Palette& p = out[i];
        if (types_at != 0) p.type = *read_u32(t, types_at + 4 * i) & 3;
        std::uint32_t first = *read_u16(t, indices_at + 2 * i);
        // The empty palette keeps its place, so later palettes keep their numbers.
        if (first >= *records) continue;
        std::uint32_t count = std::min<std::uint32_t>(*entries, *records - first);
        p.colors.reserve(count);
        for (std::uint32_t k = 0; k < count; ++k) {
            std::size_t at = *records_at + 4 * std::size_t{first + k};
            // Records are stored blue, green, red, alpha; the order is reversed and alpha dropped.
            p.colors.push_back({t[at + 2], t[at + 1], t[at]});
        }
    }
    return out;
}

}  // namespace zelk::index
