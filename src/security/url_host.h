#pragma once
// The host part of a URL: domains to lower-case Punycode, IPv4 in all its number forms,
// bracketed IPv6, each in its one serialised form.
#include <string>
#include <string_view>

#include "base/error.h"

namespace zelk::security {

// Host of an http(s)-like URL, still percent-encoded as written. Errors name the fault.
Result<std::string> parse_special_host(std::string_view input);

// Host of any other scheme: kept as written apart from percent-encoding controls.
Result<std::string> parse_opaque_host(std::string_view input);

}  // namespace zelk::security
