#pragma once
// The best Unicode character map of a face (formats 4 and 12 only).
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "index/sfnt.h"

namespace zelk::index {

struct CharMap {
    Bytes subtable;  // from the subtable's start to the end of the cmap table
    std::uint16_t format = 0;
    bool symbol = false;  // Windows symbol encoding (3, 0)
};

// Windows symbol first, then a full-repertoire Unicode subtable, then any other Unicode one;
// the first listed of equals. The map of the catalog's coverage and outline measures.
std::optional<CharMap> best_char_map(const FaceTables& face);
// The glyph table's map: the same order, but ISO (platform 2) subtables count as Unicode and the
// last listed of equals wins.
std::optional<CharMap> glyph_table_char_map(const FaceTables& face);
// Every code point mapped to a glyph other than 0 with that glyph, in map order; each code point
// at most once.
void for_each_mapping(const CharMap& map, const std::function<void(std::uint32_t, std::uint32_t)>& use);
// Code points mapped to a glyph other than 0, in map order; each code point at most once.
std::vector<std::uint32_t> mapped_code_points(const CharMap& map);
// The glyph of a code point, 0 when unmapped.
std::uint32_t glyph_for(const CharMap& map, std::uint32_t code_point);
// The same, except that a symbol map that leaves a code point below 256 unmapped gives the glyph
// of U+F000 plus the code point, where symbol fonts keep their characters.
std::uint32_t symbol_aware_glyph(const CharMap& map, std::uint32_t code_point);

}  // namespace zelk::index
