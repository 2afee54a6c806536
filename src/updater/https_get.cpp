#include "updater/https_get.h"

#include <fmt/format.h>

#include "security/url.h"

namespace zelk::updater {
namespace {

Result<security::Url> https_only(std::string_view text, const security::Url* base) {
    auto url = security::parse_url(text, base);
    if (!url.ok()) return AppError::message(fmt::format("invalid URL {}: {}", text, url.error().detail));
    if (url->scheme != "https") return AppError::message(fmt::format("refused {}: only https is allowed", url->href(false)));
    return url;
}

}  // namespace

Status https_get_checked(std::string_view text, const security::Transport& transport,
                         const security::TimeLimits& limits, const security::BodySink& sink) {
    ZELK_TRY(security::Url url, https_only(text, nullptr));
    for (int hops = 0;; ++hops) {
        security::HttpRequest request{.url = url.href(false), .limits = limits};
        ZELK_TRY(auto response, security::https_request(request, transport, sink));
        auto location = response.header("location");
        if (!security::is_redirect_status(response.status) || !location) return base::ok_status();
        if (hops == kMaxRedirects)
            return AppError::message(fmt::format("too many redirects (more than {}) from {}", kMaxRedirects, text));
        ZELK_TRY(url, https_only(*location, &url));
    }
}

}  // namespace zelk::updater
