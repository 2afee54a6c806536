#pragma once
// Glyph pictures by glyph id: render_glyph and render_glyphs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "commands/command.h"
#include "glyph/variation_coords.h"

namespace zelk::commands {

namespace fonts {

// The optional `variations` argument: an array of [tag, value] pairs, applied in order;
// absent or null is none. Any other form rejects the call naming `variations`.
std::vector<glyph::VariationSetting> parse_variations_arg(CommandContext& c);

Result<Json> render_glyph_for_font(db::Db& db, const std::string& id, std::uint32_t gid, float size,
                                   const std::vector<glyph::VariationSetting>& variations);
Result<Json> render_glyphs_for_font(db::Db& db, const std::string& id, const std::vector<std::uint32_t>& gids,
                                    float size, const std::vector<glyph::VariationSetting>& variations);

}  // namespace fonts

void register_glyph_commands(Dispatcher& d);

}  // namespace zelk::commands
