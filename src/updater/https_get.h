#pragma once
// One GET that follows redirects by hand, so that every hop is checked: each URL, the first
// included, must be https; certificates and host names are always verified. The updater's host
// is the maker's own and is not on the font-download allow-list.
#include <string_view>

#include "base/error.h"
#include "security/https_client.h"

namespace zelk::updater {

inline constexpr int kMaxRedirects = 10;

// The body goes to `sink` (only the final answer's). Errors name the URL that failed.
Status https_get_checked(std::string_view url, const security::Transport& transport,
                         const security::TimeLimits& limits, const security::BodySink& sink);

}  // namespace zelk::updater
