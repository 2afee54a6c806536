#pragma once
// Embedding levels of text by the bidirectional algorithm, without the line rules.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zelk::shaping {

enum class BaseDirection { FirstStrong, LeftToRight, RightToLeft };

// One level per character, and where each paragraph ends: one past its class B character
// (which belongs to it) or the text's end; empty text has no paragraph. Each paragraph takes its
// base level from its first strong character unless a direction is given. Trailing whitespace
// keeps its resolved level and characters removed by X9 take the level of the character before
// them.
struct BidiParagraphs {
    std::vector<std::uint8_t> levels;
    std::vector<std::size_t> ends;
};
BidiParagraphs bidi_paragraphs(std::span<const char32_t> text, BaseDirection base = BaseDirection::FirstStrong);

}  // namespace zelk::shaping
