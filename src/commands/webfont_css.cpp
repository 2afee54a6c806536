/*
 * Builds the file names and stylesheet text of a web-font export from one font record, without
 * opening the font file. The path gives the extension, the extension or the container format picks
 * the format word, and the word ends up in a src line that all three stylesheet builders share.
 * The subset stylesheet also runs the record's coverage bitset through a fixed rule table and
 * writes one @font-face for each script found. Names taken from the font are escaped for the place
 * they land in, a quoted string or a comment.
 */
#include "commands/webfont_css.h"

#include <fmt/format.h>

#include "commands/marketplace/file_names.h"
#include "index/unicode_blocks.h"

namespace zelk::commands::fonts {

namespace {

// One range of a subset: emitted always, or only when its own block is covered.
struct SubsetRange {
    std::string_view block;
    CodeRange range;
    bool always;
};

struct SubsetRule {
    std::string_view name;
    std::vector<SubsetRange> ranges;
};

// The order here is the order of the subsets in the output. The names are views of string
// literals, so a WebfontSubset can keep one without a copy. The block names are the keys handed to
// index::block_covered, so they must be spelled as that lookup knows them.
const std::vector<SubsetRule>& subset_rules() {
    static const std::vector<SubsetRule> rules = {
        {"Latin", {{"Basic Latin", {0x0000, 0x007F}, true}, {"Latin-1 Supplement", {0x0080, 0x00FF}, true}}},
        {"Latin-Extended",
         {{"Latin Extended-A", {0x0100, 0x017F}, false},
          {"Latin Extended-B", {0x0180, 0x024F}, false},
          {"Latin Extended Additional", {0x1E00, 0x1EFF}, false}}},
        {"Greek", {{"Greek and Coptic", {0x0370, 0x03FF}, true}}},
        {"Cyrillic", {{"Cyrillic", {0x0400, 0x04FF}, true}, {"Cyrillic Supplement", {0x0500, 0x052F}, false}}},
        {"Hebrew", {{"Hebrew", {0x0590, 0x05FF}, true}}},
        {"Arabic", {{"Arabic", {0x0600, 0x06FF}, true}, {"Arabic Supplement", {0x0750, 0x077F}, false}}},
        {"CJK",
         {{"Hiragana", {0x3040, 0x309F}, false},
          {"Katakana", {0x30A0, 0x30FF}, false},
          {"CJK Unified Ideographs", {0x4E00, 0x9FFF}, false},
          {"Hangul Syllables", {0xAC00, 0xD7AF}, false}}},
    };
    return rules;
}

// Returns a view into the path: "a/b.ttf/" gives "b.ttf". The loop leaves at least one character,
// and names that stand for a folder come back empty, which callers take as having no name.
std::string_view file_name_of(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name == ".." || name == "." || name == "/" ? std::string_view() : name;
}

// Position of the dot that starts the extension, or npos.
std::size_t extension_dot(std::string_view name) {
    auto dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension: ".ttf" has none, while "a.b.ttf" splits
    // before "ttf".
    return dot == 0 ? std::string_view::npos : dot;
}

// Text inside a quoted CSS string: quotes, backslashes and line breaks would end or bend it.
std::string css_string(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\'': out += "\\'"; break;
            case '\\': out += "\\\\"; break;
            // A CSS hex escape runs on through following hex digits, and the space ends it.
            // Without it a line break before "b" would read as the single escape \ab.
            case '\n': out += "\\a "; break;
            case '\r': out += "\\d "; break;
            case '\f': out += "\\c "; break;
            default: out += c;
        }
    }
    return out;
}

// Text inside a CSS comment, which "*/" would end early.
std::string css_comment(std::string_view text) {
    std::string out(text);
    for (auto at = out.find("*/"); at != std::string::npos; at = out.find("*/", at + 3)) out.replace(at, 2, "* /");
    return out;
}

std::string_view style_word(const db::FontRecord& font) { return font.is_italic ? "italic" : "normal"; }

std::string src_line(std::string_view file_name, std::string_view format) {
    return fmt::format("src: url('{}') format('{}');", css_string(file_name), format);
}

}  // namespace

std::string source_extension(std::string_view path) {
    auto name = file_name_of(path);
    auto dot = extension_dot(name);
    return dot == std::string_view::npos ? "ttf" : std::string(name.substr(dot + 1));
}

std::string exported_file_name(const db::FontRecord& font) {
    std::string_view stem = font.postscript_name;
    if (stem.empty()) {
        // Every font without a name would otherwise share the hidden file ".ttf".
        auto name = file_name_of(font.path);
        // With no extension the dot is npos, and substr then takes the whole name as the stem.
        stem = name.substr(0, extension_dot(name));
        if (stem.empty()) stem = "font";
    }
    return marketplace::file_safe_family(stem) + "." + source_extension(font.path);
}

std::string_view export_format_word(std::string_view extension) {
    if (extension == "woff2") return "woff2";
    if (extension == "woff") return "woff";
    if (extension == "otf") return "opentype";
    // This also takes in the "ttf" that source_extension returns for a name without an extension.
    return "truetype";
}

std::string_view fontface_format_word(db::FontFormat format) {
    switch (format) {
        case db::FontFormat::Otf: return "opentype";
        case db::FontFormat::Woff: return "woff";
        case db::FontFormat::Woff2: return "woff2";
        default: return "truetype";
    }
}

std::vector<WebfontSubset> webfont_subsets(std::span<const std::uint8_t> bitset) {
    std::vector<WebfontSubset> out;
    for (const auto& rule : subset_rules()) {
        bool any = false;
        WebfontSubset subset{rule.name, {}};
        for (const auto& r : rule.ranges) {
            bool covered = index::block_covered(bitset, r.block);
            // Only coverage makes a subset appear; a range marked always just comes along once it
            // does. With Cyrillic Supplement alone covered, the Cyrillic subset holds both
            // 0400-04FF and 0500-052F; with Cyrillic alone covered, it holds only the first.
            any = any || covered;
            if (covered || r.always) subset.ranges.push_back(r.range);
        }
        if (any) out.push_back(std::move(subset));
    }
    // The result is never empty, so webfont_subsets_css writes at least one @font-face.
    if (out.empty()) out.push_back({"Default", {}});
    return out;
}

std::string unicode_range(std::span<const CodeRange> ranges) {
    std::string out;
    for (const auto& r : ranges) {
        if (!out.empty()) out += ", ";
        // Four digits is a minimum width, so 0x7F prints as 007F.
        out += fmt::format("U+{:04X}-{:04X}", r.first, r.last);
    }
    return out;
}

std::string webfont_css(const db::FontRecord& font, std::string_view file_name) {
    // Doubled braces are fmt's way to print one brace. The arguments fill the single pairs in
    // order, so moving a line of the template means moving its argument too.
    return fmt::format(
        "/* {} — generated by ZELK */\n"
        "@font-face {{\n"
        "font-family: '{}';\n"
        "font-style: {};\n"
        "font-weight: {};\n"
        "font-display: swap;\n"
        "{}\n"
        "}}",
        css_comment(font.full_name), css_string(font.family_name), style_word(font), font.weight_class,
        src_line(file_name, export_format_word(source_extension(font.path))));
}

std::string webfont_subsets_css(const db::FontRecord& font, std::string_view file_name) {
    std::string out = fmt::format("/* {} — generated by ZELK (unicode-range subsets) */\n", css_comment(font.full_name));
    // All subsets name the same file; their rules differ only in the comment and the
    // unicode-range.
    const std::string src = src_line(file_name, export_format_word(source_extension(font.path)));
    const std::string family = css_string(font.family_name);
    for (const auto& subset : webfont_subsets(font.unicode_blocks)) {
        out += fmt::format(
            "@font-face {{\n"
            "font-family: '{}';\n"
            "font-style: {};\n"
            "font-weight: {};\n"
            "font-display: swap;\n"
            "{}\n"
            "/* {} */\n"
            "unicode-range: {};\n"
            "}}\n",
            family, style_word(font), font.weight_class, src, subset.name, unicode_range(subset.ranges));
    }
    return out;
}

std::string fontface_css(const db::FontRecord& font) {
    // The rule points at the font's own file name, and its format word comes from the recorded
    // container format and not from the extension, so a misnamed file can get another word here
    // than in webfont_css.
    auto name = file_name_of(font.path);
    return fmt::format(
        "@font-face {{\n"
        "  font-family: '{}';\n"
        "  font-style: {};\n"
        "  font-weight: {};\n"
        "  font-display: swap;\n"
        "  {}\n"
        "}}",
        css_string(font.family_name), style_word(font), font.weight_class,
        src_line(name.empty() ? "font.ttf" : name, fontface_format_word(font.format)));
}

}  // namespace zelk::commands::fonts
