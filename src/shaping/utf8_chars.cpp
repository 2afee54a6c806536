#include "shaping/utf8_chars.h"

#include "base/utf8.h"

namespace zelk::shaping {

DecodedText decode_text(std::string_view text) {
    DecodedText out;
    out.offsets.reserve(text.size());
    out.code_points.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        out.offsets.push_back(static_cast<std::uint32_t>(at));
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            out.code_points.push_back(byte);
            ++at;
            continue;
        }
        // One U+FFFD per byte that starts no sequence, so each later character keeps its offset.
        auto step = base::decode_utf8_at(text, at);
        out.code_points.push_back(step.length ? step.code_point : U'\uFFFD');
        at += step.length ? step.length : 1;
    }
    return out;
}

}  // namespace zelk::shaping
