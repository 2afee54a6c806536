#pragma once
// The file names and @font-face texts of a web-font export, from a font's catalog row alone.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/font_record.h"

namespace zelk::commands::fonts {

struct CodeRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};

struct WebfontSubset {
    std::string_view name;
    std::vector<CodeRange> ranges;  // empty for "Default"
};

// Text after the last '.' of the file name, in its own case; "ttf" when there is none or the
// only dot starts the name.
std::string source_extension(std::string_view path);
// The PostScript name (the file's stem when it has none) with every character that is neither a
// letter, a digit nor '-' replaced by '-', then '.' and the source extension.
std::string exported_file_name(const db::FontRecord& font);
// "woff2", "woff", "opentype" from the exact extension; "truetype" for anything else.
std::string_view export_format_word(std::string_view extension);
// The same from the catalog's container format.
std::string_view fontface_format_word(db::FontFormat format);

// The script subsets a coverage bitset calls for, in their fixed order; "Default" alone when none.
std::vector<WebfontSubset> webfont_subsets(std::span<const std::uint8_t> bitset);
// "U+0000-007F, U+0080-00FF".
std::string unicode_range(std::span<const CodeRange> ranges);

// The fonts.css of export_webfont and of export_webfont_subsets, and generate_fontface_css's rule.
std::string webfont_css(const db::FontRecord& font, std::string_view file_name);
std::string webfont_subsets_css(const db::FontRecord& font, std::string_view file_name);
std::string fontface_css(const db::FontRecord& font);

}  // namespace zelk::commands::fonts
