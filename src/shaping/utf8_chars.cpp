#include "shaping/utf8_chars.h"

#include "base/utf8.h"

namespace zelk::shaping {

namespace {

// One U+FFFD per byte that starts no sequence, so each later character keeps its offset.
template <typename Visit>
void each_char(std::string_view text, Visit visit) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            visit(static_cast<std::uint32_t>(at), char32_t{byte});
            ++at;
            continue;
        }
        auto step = base::decode_utf8_at(text, at);
        visit(static_cast<std::uint32_t>(at), step.length ? step.code_point : U'\uFFFD');
        at += step.length ? step.length : 1;
    }
}

}  // namespace

std::vector<CharAt> utf8_chars(std::string_view text) {
    std::vector<CharAt> out;
    out.reserve(text.size());
    each_char(text, [&](std::uint32_t offset, char32_t cp) { out.push_back({offset, cp}); });
    return out;
}

DecodedText decode_text(std::string_view text) {
    DecodedText out;
    out.offsets.reserve(text.size());
    out.code_points.reserve(text.size());
    each_char(text, [&](std::uint32_t offset, char32_t cp) {
        out.offsets.push_back(offset);
        out.code_points.push_back(cp);
    });
    return out;
}

}  // namespace zelk::shaping
