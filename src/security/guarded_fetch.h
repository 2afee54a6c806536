#pragma once
// The one gate for font downloads and per-font metadata: https only, allow-listed service
// hosts only (redirect targets included), bodies of at most 50 MiB.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "security/https_client.h"
#include "security/url.h"

namespace zelk::security {

inline constexpr std::size_t kFetchMaxBytes = 52'428'800;
inline constexpr int kFetchMaxRedirects = 10;

// The allow-listed hosts in table order, joined with ", ".
std::string fetch_allowlist_text();

// Steps 1 to 4 of the gate: the parsed URL when it may be fetched, else the refusal.
Result<Url> check_fetch_url(std::string_view url, const Url* base = nullptr);

// Time limits of a guarded fetch: connect 15 s, abort below 1 KB/s for 30 s, no total limit.
TimeLimits fetch_time_limits();

// The whole body of one GET. `transport` is empty in the app.
Result<std::vector<std::uint8_t>> guarded_fetch(std::string_view url, const Transport& transport = {});

}  // namespace zelk::security
