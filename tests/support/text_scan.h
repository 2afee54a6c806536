#pragma once
// Plain scans of texts that tests look into, in place of patterns.
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::test {

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }

// At least one character, every one a decimal digit.
inline bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

// The text between the first `open` and the first `close` after it.
inline std::optional<std::string> between(std::string_view text, std::string_view open, std::string_view close) {
    auto start = text.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    start += open.size();
    auto end = text.find(close, start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(text.substr(start, end - start));
}

// Every text between an `open` and the first `close` after it, in order.
inline std::vector<std::string> all_between(std::string_view text, std::string_view open, std::string_view close) {
    std::vector<std::string> out;
    for (auto at = text.find(open); at != std::string_view::npos; at = text.find(open, at)) {
        auto start = at + open.size();
        auto end = text.find(close, start);
        if (end == std::string_view::npos) break;
        out.emplace_back(text.substr(start, end - start));
        at = end + close.size();
    }
    return out;
}

}  // namespace zelk::test
