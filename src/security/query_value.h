#pragma once
#include <string>
#include <string_view>

namespace zelk::security {

// `text` as one value of a form-style query string: spaces become '+', every byte but letters,
// digits and "-._~" is percent-encoded (so '+', '&', '#' and UTF-8 bytes survive the trip).
std::string query_value(std::string_view text);

}  // namespace zelk::security
