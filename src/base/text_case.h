#pragma once
// Locale-independent case mapping.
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

}  // namespace zelk::base
