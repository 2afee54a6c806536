#include "security/redirect_get.h"

#include <fmt/format.h>

namespace zelk::security {

Result<HttpResponse> get_following_redirects(std::string_view text, const UrlCheck& check, int max_redirects,
                                             const TimeLimits& limits, const Transport& transport,
                                             const BodySink& sink, const HeadSink& on_head) {
    ZELK_TRY(Url url, check(text, nullptr));
    for (int hops = 0;; ++hops) {
        HttpRequest request{.url = url.href(false), .limits = limits};
        ZELK_TRY(auto response, https_request(request, transport, sink, on_head));
        auto location = response.header("location");
        if (!is_redirect_status(response.status) || !location) return response;
        if (hops == max_redirects) {
            return AppError::message(
                fmt::format("too many redirects (more than {}) from {}", max_redirects, request.url));
        }
        ZELK_TRY(url, check(*location, &url));
    }
}

}  // namespace zelk::security
