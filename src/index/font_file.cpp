#include "index/font_file.h"

#include <openssl/evp.h>

#include "index/file_buffer.h"
#include "index/text_decode.h"

namespace zelk::index {

namespace {

// The extension as a path library names it: none for "..", for a name whose only dot leads,
// or for text that is not UTF-8.
std::optional<std::string> extension_of(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    auto ext = name.substr(dot + 1);
    if (!is_valid_utf8(ext)) return std::nullopt;
    std::string lower(ext);
    for (auto& ch : lower) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    }
    return lower;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_file_bytes(const std::filesystem::path& path) {
    FileBuffer buffer;
    ZELK_TRY(Bytes bytes, buffer.read(path));
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

std::string sha256_hex(Bytes bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

db::FontFormat detect_format(Bytes bytes, std::string_view path) {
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
