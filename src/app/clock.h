#pragma once
// The one form of stored times: the current UTC time as RFC 3339 text.
#include <chrono>
#include <string>

namespace zelk::app {

// "2026-01-31T09:05:03.123456789+00:00"
std::string rfc3339_utc(std::chrono::system_clock::time_point t);
std::string utc_now_rfc3339();

}  // namespace zelk::app
