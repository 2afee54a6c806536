/*
 * Loads a whole font file into memory and decides its container format. The format comes from the
 * first four bytes where they name a container, and otherwise from the path's extension, compared
 * in lower case.
 */
#include "index/font_file.h"

#include "base/text_case.h"
#include "base/utf8.h"
#include "index/file_buffer.h"

namespace zelk::index {

namespace {

// The extension as a path library names it: none for "..", for a name whose only dot leads,
// or for text that is not UTF-8.
std::optional<std::string> extension_of(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are already gone, so "fonts/a.ttf/" yields the name "a.ttf".
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    auto dot = name.rfind('.');
    // A leading dot marks a hidden name, not an extension, so ".ttf" has none.
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    auto ext = name.substr(dot + 1);
    if (!base::is_valid_utf8(ext)) return std::nullopt;
    return base::ascii_lower(ext);
}

}  // namespace

Result<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path) {
    FileBuffer buffer;
    ZELK_TRY(Bytes bytes, buffer.read(path));
    // The bytes view points into the local buffer, which is unmapped on return, so the contents
    // are copied out.
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

db::FontFormat detect_format(Bytes bytes, std::string_view path) {
    // The signature outranks the name: a file called "a.ttf" that begins with "ttcf" is a Ttc.
    // Data too short for a signature falls through to the extension.
    if (auto sig = read_u32(bytes, 0)) {
        if (*sig == make_tag("ttcf")) return db::FontFormat::Ttc;
        if (*sig == make_tag("wOFF")) return db::FontFormat::Woff;
        if (*sig == make_tag("wOF2")) return db::FontFormat::Woff2;
    }
    auto ext = extension_of(path);
    if (!ext) return db::FontFormat::Other;
    if (*ext == "ttf") return db::FontFormat::Ttf;
    if (*ext == "otf") return db::FontFormat::Otf;
    if (*ext == "ttc") return db::FontFormat::Ttc;
    if (*ext == "woff") return db::FontFormat::Woff;
    if (*ext == "woff2") return db::FontFormat::Woff2;
    if (*ext == "dfont") return db::FontFormat::Dfont;
    return db::FontFormat::Other;
}

}  // namespace zelk::index
