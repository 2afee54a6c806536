#include "shaping/utf8_chars.h"

#include "base/utf8.h"

namespace zelk::shaping {

std::vector<CharAt> utf8_chars(std::string_view text) {
    std::vector<CharAt> out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto step = base::decode_utf8_at(text, at);
        // One U+FFFD per byte that starts no sequence, so each later character keeps its offset.
        char32_t cp = step.length ? step.code_point : U'\uFFFD';
        out.push_back({static_cast<std::uint32_t>(at), cp});
        at += step.length ? step.length : 1;
    }
    return out;
}

}  // namespace zelk::shaping
