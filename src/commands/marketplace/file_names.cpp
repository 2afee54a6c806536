#include "commands/marketplace/file_names.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace zelk::commands::marketplace {
namespace {

bool is_alphanumeric(UChar32 c) {
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace

std::string file_safe_family(std::string_view family) {
    std::string out;
    out.reserve(family.size());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(family.data());
    int32_t length = static_cast<int32_t>(family.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c >= 0 && (c == '-' || is_alphanumeric(c))) out.append(family.substr(start, i - start));
        else out.push_back('-');
    }
    return out;
}

std::string extension_from_url(std::string_view url, std::string_view fallback) {
    auto dot = url.rfind('.');
    if (dot == std::string_view::npos) return std::string(fallback);
    auto ext = url.substr(dot + 1);
    for (unsigned char c : ext) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return std::string(fallback);
    }
    return std::string(ext);
}

}  // namespace zelk::commands::marketplace
