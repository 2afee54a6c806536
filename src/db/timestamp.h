#pragma once
// Stored times: RFC 3339 UTC at a fixed width with microseconds, so text order is time order.
#include <chrono>
#include <string>

namespace zelk::db {

// e.g. "2026-01-02T03:04:05.123456Z"
std::string format_rfc3339(std::chrono::system_clock::time_point when);
// The current UTC time in that form.
std::string now_rfc3339();

// e.g. "2026-05-04T09:30:12.123456700+00:00": the offset spelled out, and a fraction of 3, 6 or
// 9 digits, the shortest that holds the sub-second part exactly, none when it is zero.
std::string format_rfc3339_offset(std::chrono::sys_time<std::chrono::nanoseconds> when);
std::string now_rfc3339_offset();

}  // namespace zelk::db
