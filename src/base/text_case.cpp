#include "base/text_case.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/utf8.h"

namespace zelk::base {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

// `lower` must already be lower-case, as only `text` is mapped: "ABC" matches "abc", but "abc"
// does not match "ABC".
bool equals_ascii_lower(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ascii_lower(text[i]) != lower[i]) return false;
    }
    return true;
}

std::string to_lower_full(std::string_view text) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return ascii_lower(text);
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

std::string upper_full(char32_t c) {
    icu::UnicodeString u(static_cast<UChar32>(c));
    u.toUpper(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

bool is_unicode_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

std::string_view trim_unicode_white_space_end(std::string_view s) {
    while (!s.empty()) {
        // Step back to the start of the last character.
        std::size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80 && s.size() - start < 4) --start;
        auto step = decode_utf8_at(s, start);
        // The decoded character must reach exactly to the end. For a, C2, A0 the start moves back
        // to index 1 and length 2 equals 3 - 1, so U+00A0 is removed; a stray continuation byte
        // stops the trimming.
        if (step.length != s.size() - start || !is_unicode_white_space(step.code_point)) break;
        s = s.substr(0, start);
    }
    return s;
}

std::string_view trim_unicode_white_space(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto step = decode_utf8_at(s, i);
        // A length of 0 must stop the loop, since `i` would not advance.
        if (step.length == 0 || !is_unicode_white_space(step.code_point)) break;
        i += step.length;
    }
    return trim_unicode_white_space_end(s.substr(i));
}

}  // namespace zelk::base
