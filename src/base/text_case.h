#pragma once
// Locale-independent case mapping and white space, through ICU's root rules. Three case rules
// serve different records: ascii_lower (A-Z only), to_lower_full (the whole text) and
// upper_full (one character, for the first letter of a word).
#include <string>
#include <string_view>

namespace zelk::base {

// The full Unicode lower-case mapping of UTF-8 text (one character may become several);
// invalid sequences become U+FFFD.
std::string to_lower_full(std::string_view text);

// A-Z to a-z; every other byte as it is.
char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
// Whether `text` lower-cased by ascii_lower equals `lower`.
bool equals_ascii_lower(std::string_view text, std::string_view lower);

// The full Unicode upper-case mapping of one character (U+00DF gives "SS"); a character
// without one is returned as it is.
std::string upper_full(char32_t c);

// The Unicode White_Space property (tab to carriage return, space, U+0085, U+00A0, U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_unicode_white_space(char32_t c);
// Both ends of UTF-8 text trimmed of White_Space characters; invalid bytes are not white space.
std::string_view trim_unicode_white_space(std::string_view text);
std::string_view trim_unicode_white_space_end(std::string_view text);

}  // namespace zelk::base
