#include "security/guarded_fetch.h"

#include <sys/mman.h>

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "security/redirect_get.h"
#include "security/service_hosts.h"

namespace zelk::security {
namespace {

// Every first touch of a 4 KiB page is a fault; a body of megabytes faults far less in 2 MiB pages.
void prefer_huge_pages(void* data, std::size_t bytes) {
    constexpr std::uintptr_t kHuge = 2u << 20;
    auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
    auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace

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
    std::vector<std::uint8_t> body;
    bool too_large = false;
    auto sink = [&](std::string_view chunk) {
        if (chunk.size() > kFetchMaxBytes - body.size()) {
            too_large = true;
            return false;
        }
        // Growth stops at the cap, so a body at the limit never holds more than it.
        std::size_t needed = body.size() + chunk.size();
        if (needed > body.capacity()) {
            body.reserve(std::min(kFetchMaxBytes, std::max(needed, body.capacity() * 2)));
            prefer_huge_pages(body.data(), body.capacity());
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(chunk.data());
        body.insert(body.end(), bytes, bytes + chunk.size());
        return true;
    };
    // A plain body announces its length: one allocation of exactly that size.
    auto on_head = [&](const HttpResponse& head) {
        auto length = head.header("content-length");
        if (!length || head.header("content-encoding")) return;
        std::size_t n = 0;
        auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), n);
        if (ec != std::errc() || end != length->data() + length->size() || n > kFetchMaxBytes) return;
        body.reserve(n);
        prefer_huge_pages(body.data(), body.capacity());
    };
    // Refusals keep their own texts; the client's failures are download failures.
    bool refused = false;
    auto check = [&](std::string_view next, const Url* base) {
        auto checked = check_fetch_url(next, base);
        refused = !checked.ok();
        return checked;
    };
    auto response =
        get_following_redirects(text, check, kFetchMaxRedirects, fetch_time_limits(), transport, sink, on_head);
    if (too_large) return AppError::message(fmt::format("response exceeded {} MB limit; aborting", kFetchMaxBytes / (1024 * 1024)));
    if (!response.ok()) {
        if (refused || response.error().kind == base::ErrorKind::Io) return response.take_error();
        return AppError::message("download failed: " + response.error().detail);
    }
    return body;
}

}  // namespace zelk::security
