#include "db/utf8.h"

#include <cstring>

namespace zelk::db {

namespace {

struct Sequence {
    std::size_t length;  // bytes consumed: the whole sequence, or its longest valid prefix (>= 1)
    bool valid;
};

// RFC 3629: no overlongs, no surrogates, nothing above U+10FFFF. An invalid sequence spans its
// maximal valid prefix, so each one turns into a single U+FFFD.
Sequence scan(std::string_view s, std::size_t i) {
    auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {1, true};
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return {1, false};
    }
    for (std::size_t k = 1; k < len; ++k) {
        if (i + k >= s.size()) return {k, false};
        auto b = static_cast<unsigned char>(s[i + k]);
        if (k == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return {k, false};
    }
    return {len, true};
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // Eight ASCII bytes at a time: most catalog text is ASCII.
        std::uint64_t word;
        if (i + 8 <= text.size() && (std::memcpy(&word, text.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        auto seq = scan(text, i);
        if (!seq.valid) return false;
        i += seq.length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        auto seq = scan(bytes, i);
        if (seq.valid)
            out.append(bytes.substr(i, seq.length));
        else
            out += "\xEF\xBF\xBD";
        i += seq.length;
    }
    return out;
}

}  // namespace zelk::db
