#include "security/guarded_fetch.h"

#include <algorithm>

#include <fmt/format.h>

#include "security/service_hosts.h"

namespace zelk::security {

std::string fetch_allowlist_text() {
    std::string out;
    for (const auto& row : kServiceHosts) {
        if (!row.downloads_allowed) continue;
        if (!out.empty()) out += ", ";
        out += row.host;
    }
    return out;
}

Result<Url> check_fetch_url(std::string_view text, const Url* base) {
    auto parsed = parse_url(text, base);
    if (!parsed.ok()) return AppError::message("invalid URL: " + parsed.error().detail);
    Url url = std::move(parsed).value();
    if (url.scheme != "https") {
        return AppError::message(fmt::format("refused non-https URL (scheme: {}). Only https is allowed.", url.scheme));
    }
    if (!url.host || url.host->empty()) return AppError::message("URL has no host");
    for (const auto& row : kServiceHosts) {
        if (row.downloads_allowed && row.host == *url.host) return url;
    }
    return AppError::message(
        fmt::format("refused fetch from unapproved host: {}. Allowed: {}", *url.host, fetch_allowlist_text()));
}

TimeLimits fetch_time_limits() { return TimeLimits{}; }

Result<std::vector<std::uint8_t>> guarded_fetch(std::string_view text, const Transport& transport) {
    ZELK_TRY(Url url, check_fetch_url(text));
    std::vector<std::uint8_t> body;
    bool too_large = false;
    auto sink = [&](std::string_view chunk) {
        if (chunk.size() > kFetchMaxBytes - body.size()) {
            too_large = true;
            return false;
        }
        // Growth stops at the cap, so a body at the limit never holds more than it.
        std::size_t needed = body.size() + chunk.size();
        if (needed > body.capacity()) body.reserve(std::min(kFetchMaxBytes, std::max(needed, body.capacity() * 2)));
        body.insert(body.end(), chunk.begin(), chunk.end());
        return true;
    };
    for (int hops = 0;; ++hops) {
        HttpRequest request{.url = url.href(false), .limits = fetch_time_limits()};
        auto response = https_request(request, transport, sink);
        if (too_large) return AppError::message(fmt::format("response exceeded {} MB limit; aborting", kFetchMaxBytes / (1024 * 1024)));
        if (!response.ok()) {
            if (response.error().kind == base::ErrorKind::Io) return response.take_error();
            return AppError::message("download failed: " + response.error().detail);
        }
        auto location = response->header("location");
        if (!is_redirect_status(response->status) || !location) return body;
        if (hops == kFetchMaxRedirects) {
            return AppError::message(fmt::format("download failed: too many redirects (more than {}) from {}",
                                                 kFetchMaxRedirects, request.url));
        }
        ZELK_TRY(url, check_fetch_url(*location, &url));
        body.clear();
    }
}

}  // namespace zelk::security
