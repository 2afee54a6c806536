/*
 * Fetches a URL by handing it to get_following_redirects, with https_only as the URL check and
 * kMaxRedirects as the limit.
 */
#include "updater/https_get.h"

#include <fmt/format.h>

#include "security/redirect_get.h"
#include "security/url.h"

namespace zelk::updater {
namespace {

// The scheme is read from the parsed URL, not from the raw text, and a URL that parses is still
// refused when it is not https.
Result<security::Url> https_only(std::string_view text, const security::Url* base) {
    auto url = security::parse_url(text, base);
    if (!url.ok()) return AppError::message(fmt::format("invalid URL {}: {}", text, url.error().detail));
    if (url->scheme != "https") return AppError::message(fmt::format("refused {}: only https is allowed", url->href(false)));
    return url;
}

}  // namespace

Status https_get_checked(std::string_view text, const security::Transport& transport,
                         const security::TimeLimits& limits, const security::BodySink& sink) {
    // A failure is passed on unchanged; on success only the status is returned, since the body has
    // gone to `sink`.
    ZELK_CHECK(security::get_following_redirects(text, https_only, kMaxRedirects, limits, transport, sink));
    return base::ok_status();
}

}  // namespace zelk::updater
