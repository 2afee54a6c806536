#include "marketplace/listing_request.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace zelk::marketplace {

security::TimeLimits listing_time_limits() {
    return {.connect = std::chrono::seconds(15), .total = std::chrono::seconds(15)};
}

Result<std::string> get_listing(security::HttpRequest request, const security::Transport& transport,
                                std::string_view request_failed, std::string_view read_failed) {
    auto body = security::https_get_text(std::move(request), transport);
    if (!body.ok()) {
        // The client reports a missing or refused answer as a message, a broken body as io.
        bool answered = body.error().kind == base::ErrorKind::Io;
        return AppError::message(fmt::format("{}: {}", answered ? read_failed : request_failed, body.error().detail));
    }
    if (!base::is_valid_utf8(*body)) return AppError::message(fmt::format("{}: body is not valid UTF-8", read_failed));
    return body;
}

}  // namespace zelk::marketplace
