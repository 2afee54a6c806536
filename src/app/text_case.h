#pragma once
// Locale-independent Unicode case mapping.
#include <string>
#include <string_view>

namespace zelk::app {

// The full Unicode lower-case mapping of UTF-8 text (one character may become several);
// invalid sequences become U+FFFD.
std::string to_lower_full(std::string_view text);

}  // namespace zelk::app
