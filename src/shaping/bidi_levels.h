#pragma once
// Embedding levels of text by the bidirectional algorithm, without the line rules.
#include <cstdint>
#include <span>
#include <vector>

namespace zelk::shaping {

// Bidi class B: ends a paragraph and belongs to it.
bool is_paragraph_separator(char32_t code_point);

enum class BaseDirection { FirstStrong, LeftToRight, RightToLeft };

// One level per character. Every class B character ends a paragraph; each paragraph takes its
// base level from its first strong character unless a direction is given. Trailing whitespace keeps its resolved level and
// characters removed by X9 take the level of the character before them.
std::vector<std::uint8_t> bidi_levels(std::span<const char32_t> text,
                                      BaseDirection base = BaseDirection::FirstStrong);

}  // namespace zelk::shaping
