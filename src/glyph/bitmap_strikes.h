#pragma once
// Bitmap strikes of a face, in table order, and the best fit for a glyph at a size.
#include <cstdint>
#include <optional>
#include <vector>

#include "index/sfnt.h"

namespace zelk::glyph {

// The one strike table the scaler reads: CBLC, else EBLC, else sbix.
enum class StrikeTable { None, Cblc, Eblc, Sbix };

struct Strikes {
    StrikeTable table = StrikeTable::None;
    std::vector<std::uint16_t> ppem;  // per strike, table order
};

Strikes strikes_of(const index::FaceTables& face);

// Among the strikes that hold a bitmap for the glyph: the first of at least `target` ppem, else
// the last. Nothing when none holds it.
std::optional<std::size_t> best_strike(const index::FaceTables& face, const Strikes& strikes, std::uint16_t glyph,
                                       std::uint32_t target);

}  // namespace zelk::glyph
