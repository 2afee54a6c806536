#pragma once
// Stored times: RFC 3339 UTC at a fixed width with microseconds, so text order is time order.
#include <chrono>
#include <string>

namespace zelk::db {

// e.g. "2026-01-02T03:04:05.123456Z"
std::string format_rfc3339(std::chrono::system_clock::time_point when);
// The current UTC time in that form.
std::string now_rfc3339();

}  // namespace zelk::db
