/*
 * Decodes Base64 through a 256-entry table built at compile time, turning whole groups of four
 * characters into three bytes and handling a short last group on its own. A failed check returns
 * none, while empty text gives an empty vector.
 */
#include "base/base64.h"

#include <array>

namespace zelk::base {
namespace {

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> make_sextets() {
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<std::uint8_t, 256> kSextets = make_sextets();

}  // namespace

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pads = 0;
    while (pads < 2 && pads < text.size() && text[text.size() - 1 - pads] == '=') ++pads;
    // The length is a multiple of four and at most two pads come off, so a short last group has
    // two or three characters, never one, and adds one or two bytes. A third "=" stays in the body
    // and fails the table lookup.
    const std::size_t body = text.size() - pads;
    // Whole groups of four characters at a time: exported files run to megabytes.
    std::vector<std::uint8_t> out(body / 4 * 3 + (body % 4 == 0 ? 0 : body % 4 - 1));
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    std::uint8_t* to = out.data();
    std::size_t i = 0;
    for (; i + 4 <= body; i += 4) {
        const std::uint32_t a = kSextets[in[i]], b = kSextets[in[i + 1]], c = kSextets[in[i + 2]], d = kSextets[in[i + 3]];
        if (((a | b | c | d) & 0xC0) != 0) return std::nullopt;  // kInvalid has those bits, no sextet does
        const std::uint32_t bits = a << 18 | b << 12 | c << 6 | d;
        *to++ = static_cast<std::uint8_t>(bits >> 16);
        *to++ = static_cast<std::uint8_t>(bits >> 8);
        *to++ = static_cast<std::uint8_t>(bits);
    }
    // The last group, short by its pads: the bits past its last byte must be zero.
    if (i < body) {
        std::uint32_t bits = 0;
        const std::size_t left = body - i;
        for (std::size_t k = 0; k < left; ++k) {
            const std::uint32_t v = kSextets[in[i + k]];
            if (v == kInvalid) return std::nullopt;
            bits = bits << 6 | v;
        }
        // For "QQ==" two characters give 12 bits, 16 << 6 | 16 = 1040, of which 4 are spare and
        // zero; shifted right by 4 that leaves 65, "A". "QR==" gives 1041, whose spare bits are 1,
        // and is refused.
        const int spare = static_cast<int>(left * 6 % 8);
        if ((bits & ((1u << spare) - 1)) != 0) return std::nullopt;
        bits >>= spare;
        for (std::size_t k = left - 1; k-- > 0;) *to++ = static_cast<std::uint8_t>(bits >> (8 * k));
    }
    return out;
}

}  // namespace zelk::base
