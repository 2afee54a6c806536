#pragma once
// Semantic versions (semver.org 2.0.0) and their order: MAJOR.MINOR.PATCH, an optional
// pre-release after '-' and optional build metadata after '+', which never changes the order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::updater {

struct Version {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre_release;  // dot-separated identifiers
};

std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as `a` comes before, level with or after `b`.
int compare_versions(const Version& a, const Version& b);

}  // namespace zelk::updater
