#include "shaping/utf8_chars.h"

namespace zelk::shaping {

namespace {

// Length of the well-formed sequence at `at`, 0 when there is none.
std::size_t sequence_length(std::string_view s, std::size_t at, char32_t& cp) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c0 = byte(at);
    if (c0 < 0x80) {
        cp = c0;
        return 1;
    }
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c0 >= 0xC2 && c0 <= 0xDF) {
        need = 1;
        cp = c0 & 0x1F;
    } else if (c0 >= 0xE0 && c0 <= 0xEF) {
        need = 2;
        cp = c0 & 0x0F;
        if (c0 == 0xE0) lo = 0xA0;
        if (c0 == 0xED) hi = 0x9F;
    } else if (c0 >= 0xF0 && c0 <= 0xF4) {
        need = 3;
        cp = c0 & 0x07;
        if (c0 == 0xF0) lo = 0x90;
        if (c0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - at <= need) return 0;
    for (std::size_t k = 1; k <= need; ++k) {
        unsigned char c = byte(at + k);
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    return need + 1;
}

}  // namespace

std::vector<CharAt> utf8_chars(std::string_view text) {
    std::vector<CharAt> out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t cp = 0;
        std::size_t len = sequence_length(text, at, cp);
        if (len == 0) {
            cp = 0xFFFD;
            len = 1;
        }
        out.push_back({static_cast<std::uint32_t>(at), cp});
        at += len;
    }
    return out;
}

}  // namespace zelk::shaping
