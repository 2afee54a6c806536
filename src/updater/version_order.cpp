/*
 * parse_version() cuts the text from the right, build metadata first, then the pre-release, then
 * the three core numbers, and returns nothing if a part breaks the rules. compare_versions() goes
 * from the most significant number down to the pre-release identifiers. It relies on the parser
 * having refused leading zeros, because numeric identifiers are compared as strings.
 */
#include "updater/version_order.h"

#include <algorithm>
#include <charconv>

namespace zelk::updater {
namespace {

bool all_digits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

// Numbers carry no leading zero ("0" itself is fine).
std::optional<std::uint64_t> number(std::string_view s) {
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    std::uint64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // Values beyond 64 bits fail here: 18446744073709551616 is refused, not wrapped.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return n;
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        auto at = s.find(sep, start);
        // Empty pieces are kept, so "1..2" gives "1", "" and "2", and the callers' checks then
        // reject the empty one.
        parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

int compare_identifiers(const std::string& a, const std::string& b) {
    bool an = all_digits(a), bn = all_digits(b);
    if (an && bn) {
        // Without leading zeros the longer number is the larger: "9" comes before "10", which a
        // plain string comparison would turn round.
        if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
        return a.compare(b);
    }
    if (an != bn) return an ? -1 : 1;  // numeric identifiers come first
    return a.compare(b);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
    // Build metadata goes first because it may hold hyphens: in "1.0.0+a-b" the dash must not
    // start a pre-release.
    if (auto plus = text.find('+'); plus != std::string_view::npos) {
        for (auto part : split(text.substr(plus + 1), '.'))
            if (!identifier_chars(part)) return std::nullopt;
        text = text.substr(0, plus);
    }
    Version v;
    // Only the first dash splits, so "1.0.0-x-y" has the single identifier "x-y".
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        for (auto part : split(text.substr(dash + 1), '.')) {
            // "01" is refused as a number with a leading zero, while "0a" is plain text and
            // passes.
            if (!identifier_chars(part) || (all_digits(part) && !number(part))) return std::nullopt;
            v.pre_release.emplace_back(part);
        }
        text = text.substr(0, dash);
    }
    auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

int compare_versions(const Version& a, const Version& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    // A pre-release comes before its release.
    if (a.pre_release.empty() != b.pre_release.empty()) return a.pre_release.empty() ? 1 : -1;
    auto n = std::min(a.pre_release.size(), b.pre_release.size());
    for (std::size_t i = 0; i < n; ++i)
        if (int c = compare_identifiers(a.pre_release[i], b.pre_release[i])) return c < 0 ? -1 : 1;
    // When the shared identifiers are equal the shorter list comes first: 1.0.0-alpha before
    // 1.0.0-alpha.1.
    if (a.pre_release.size() != b.pre_release.size()) return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
    return 0;
}

}  // namespace zelk::updater
