/*
 * Looks a glyph up in the sorted COLR base records and resolves each of its layers to a glyph and
 * an RGBA colour from the first CPAL palette. Layers keep their table order. One unreadable layer
 * or colour record drops the whole result, so a caller never gets a partial stack.
 */
#include "glyph/colour_layers.h"

namespace zelk::glyph {
namespace {

using index::read_u16;
using index::read_u32;

constexpr std::uint16_t kForeground = 0xFFFF;
constexpr std::array<std::uint8_t, 4> kForegroundGrey{128, 128, 128, 255};

struct Palette {
    index::Bytes cpal;
    bool present = false;  // palette 0 exists
    std::uint16_t entries = 0;
    std::size_t records_at = 0;
};

Palette palette_zero(index::Bytes cpal) {
    auto entries = read_u16(cpal, 2), palettes = read_u16(cpal, 4), first = read_u16(cpal, 12);
    auto records = read_u32(cpal, 8);
    if (!entries || !palettes || !records || *palettes == 0 || !first) return {cpal};
    // The first palette need not start at the first record: with records at 14 and a first index
    // of 2, entry 0 lies at byte 22.
    return {cpal, true, *entries, *records + std::size_t{*first} * 4};
}

std::optional<std::array<std::uint8_t, 4>> colour_of(const Palette& p, std::uint16_t index) {
    if (index == kForeground || !p.present) return kForegroundGrey;
    // An index past the palette gives a fully transparent layer, while a record outside the table
    // fails the glyph.
    if (index >= p.entries) return std::array<std::uint8_t, 4>{0, 0, 0, 0};
    std::size_t at = p.records_at + std::size_t{index} * 4;
    if (!index::fits(p.cpal, at, 4)) return std::nullopt;
    // CPAL stores blue, green, red, alpha; the result is red first.
    return std::array<std::uint8_t, 4>{p.cpal[at + 2], p.cpal[at + 1], p.cpal[at], p.cpal[at + 3]};
}

}  // namespace

std::optional<std::vector<ColourLayer>> colour_layers(const index::FaceTables& face, std::uint16_t glyph) {
    auto colr = face.table(index::make_tag("COLR"));
    auto cpal = face.table(index::make_tag("CPAL"));
    if (!colr || !cpal) return std::nullopt;
    auto bases = read_u16(*colr, 2);
    auto bases_at = read_u32(*colr, 4), layers_at = read_u32(*colr, 8);
    auto layer_count = read_u16(*colr, 12);
    if (!bases || !bases_at || !layers_at || !layer_count) return std::nullopt;
    // Checking the whole array of 6-byte records once lets the search below dereference its reads.
    if (!index::fits(*colr, *bases_at, std::size_t{*bases} * 6)) return std::nullopt;
    std::size_t lo = 0, hi = *bases;
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        auto g = *read_u16(*colr, *bases_at + 6 * mid);
        if (g < glyph) lo = mid + 1;
        else hi = mid;
    }
    std::size_t base = *bases_at + 6 * lo;
    // The end test must come first, since lo may be one past the last record.
    if (lo == *bases || *read_u16(*colr, base) != glyph) return std::nullopt;
    std::size_t first = *read_u16(*colr, base + 2), count = *read_u16(*colr, base + 4);
    // The sum is taken in size_t, so two large 16-bit values cannot wrap past this test.
    if (first + count > *layer_count) return std::nullopt;
    auto palette = palette_zero(*cpal);
    std::vector<ColourLayer> layers;
    layers.reserve(count);
    for (std::size_t i = first; i < first + count; ++i) {
        std::size_t rec = *layers_at + 4 * i;
        auto g = read_u16(*colr, rec), index = read_u16(*colr, rec + 2);
        if (!g || !index) return std::nullopt;
        auto rgba = colour_of(palette, *index);
        if (!rgba) return std::nullopt;
        layers.push_back({*g, *rgba});
    }
    return layers;
}

}  // namespace zelk::glyph
