#pragma once
// What the inspection views read of a font: font_glyph_table, list_color_palettes,
// list_unicode_blocks, font_unicode_coverage and fonts_covering_block.
#include <cstdint>
#include <span>
#include <string>

#include "base/json.h"
#include "commands/command.h"

namespace zelk::commands {

namespace fonts {

// Over a face of font bytes; the reader's faults fail as parse errors.
Result<Json> glyph_table(std::span<const std::uint8_t> file, std::uint64_t face_index);
// The code points the face maps to a glyph, as sorted [first, last] ranges.
Result<Json> char_map_ranges(std::span<const std::uint8_t> file, std::uint64_t face_index);
Result<Json> color_palettes(std::span<const std::uint8_t> file, std::uint64_t face_index);

Result<Json> font_glyph_table(db::Db& db, const std::string& id);
Result<Json> font_char_map(db::Db& db, const std::string& id);
Result<Json> list_color_palettes(db::Db& db, const std::string& id);
Json list_unicode_blocks();
Result<Json> font_unicode_coverage(db::Db& db, const std::string& id);
Result<Json> fonts_covering_block(db::Db& db, std::uint16_t block_index);

}  // namespace fonts

void register_inspection_commands(Dispatcher& d);

}  // namespace zelk::commands
