#pragma once
// Catalogue listings go straight to the HTTPS client (no allow-list, no size cap) and fail as
// plain text naming the step: the request, or reading its body as UTF-8.
#include <string>
#include <string_view>

#include "base/error.h"
#include "security/https_client.h"

namespace zelk::marketplace {

// The whole exchange, connection included, within 15 seconds.
security::TimeLimits listing_time_limits();

// The body as text. A request that gets no answer or a status of 400 or above fails with
// "{request_failed}: {why}", a body that breaks off or is not UTF-8 with "{read_failed}: {why}".
Result<std::string> get_listing(security::HttpRequest request, const security::Transport& transport,
                                std::string_view request_failed, std::string_view read_failed);

}  // namespace zelk::marketplace
