#include "index/letterforms.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "index/glyph_ink.h"

namespace zelk::index {

namespace {

// Serif brackets and slabs sit within a few percent of a stem's ends; a stem is read where no
// bracket or crossbar reaches (a quarter and three quarters up, the narrower of the two).
constexpr std::array<float, 4> kEndHeights = {0.01f, 0.02f, 0.03f, 0.045f};
constexpr std::array<float, 2> kStemHeights = {0.25f, 0.75f};
constexpr float kSerifRatio = 1.4f;  // ends at least this much wider than the stem: serifs
constexpr float kPlainRatio = 1.15f;  // both ends at most this much wider: no serifs

enum class Ends { Unknown, Serifed, Plain };

std::optional<GlyphInk> ink_of(const OutlineSource& outlines, const CharMap& map, std::uint32_t cp) {
    auto glyph = glyph_for(map, cp);
    if (glyph == 0) return std::nullopt;
    return glyph_ink(outlines, glyph);
}

Ends stroke_ends(const std::optional<GlyphInk>& ink) {
    if (!ink) return Ends::Unknown;
    float h = ink->y_max - ink->y_min;
    float stem = 0;
    for (float f : kStemHeights) {
        float w = ink_width_at(*ink, ink->y_min + f * h);
        if (w > 0) stem = stem > 0 ? std::min(stem, w) : w;
    }
    if (!(stem > 0)) return Ends::Unknown;
    float foot = 0, head = 0;
    for (float f : kEndHeights) {
        foot = std::max(foot, ink_width_at(*ink, ink->y_min + f * h));
        head = std::max(head, ink_width_at(*ink, ink->y_max - f * h));
    }
    if (std::min(foot, head) >= kSerifRatio * stem) return Ends::Serifed;
    if (std::max(foot, head) <= kPlainRatio * stem) return Ends::Plain;
    return Ends::Unknown;
}

// Most letters with an answer decide; a tie says nothing.
std::optional<bool> serif_vote(const OutlineSource& outlines, const CharMap& map,
                               const std::optional<GlyphInk>& capital_h) {
    int serifed = 0, plain = 0;
    for (Ends ends : {stroke_ends(ink_of(outlines, map, 'I')), stroke_ends(capital_h),
                      stroke_ends(ink_of(outlines, map, 'l'))}) {
        serifed += ends == Ends::Serifed;
        plain += ends == Ends::Plain;
    }
    if (serifed == plain) return std::nullopt;
    return serifed > plain;
}

// J and Q descend in many text faces; round letters overshoot the baseline by a percent or two.
bool swash_capitals(const OutlineSource& outlines, const CharMap& map, float cap_height) {
    constexpr std::string_view kCapitals = "ABCDEFGHIKLMNOPRSTUVWXYZ";
    int descending = 0;
    for (char c : kCapitals) {
        auto ink = ink_of(outlines, map, static_cast<std::uint32_t>(c));
        if (ink && ink->y_min < -0.04f * cap_height) ++descending;
    }
    return descending >= 4;
}

std::optional<bool> equal_advances(const OutlineSource& outlines, const CharMap& map) {
    std::optional<float> first;
    for (char c : {'i', 'l', 'm', 'W'}) {
        auto glyph = glyph_for(map, static_cast<std::uint32_t>(c));
        if (glyph == 0) return std::nullopt;
        auto advance = outlines.advance_width(glyph);
        if (!advance || !(*advance > 0)) return std::nullopt;
        if (first && *first != *advance) return false;
        first = advance;
    }
    return true;
}

}  // namespace

Letterforms read_letterforms(const OutlineSource& outlines, const CharMap& map, bool with_capitals) {
    Letterforms out;
    if (!outlines.ok()) return out;
    if (auto x = ink_of(outlines, map, 'x')) out.x_height = x->y_max;
    auto capital_h = ink_of(outlines, map, 'H');
    if (capital_h) out.cap_height = capital_h->y_max;
    out.serifs = serif_vote(outlines, map, capital_h);
    if (with_capitals && out.cap_height && *out.cap_height > 0) {
        out.swash_capitals = swash_capitals(outlines, map, *out.cap_height);
    }
    out.equal_advances = equal_advances(outlines, map);
    return out;
}

}  // namespace zelk::index
