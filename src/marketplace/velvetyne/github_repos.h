#pragma once
// The GitHub REST API's list of an organisation's repositories, as the Velvetyne source needs it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace zelk::marketplace::velvetyne {

struct GithubRepo {
    std::string name;
    std::optional<std::string> description;
    std::string html_url;
    std::uint32_t stargazers_count = 0;

    bool operator==(const GithubRepo&) const = default;
};

// One JSON array of repositories (each an object, every other key skipped, or an array of
// 3 or 4 values), whitespace around it; one element that does not read fails the list.
Result<std::vector<GithubRepo>> read_repo_list(std::string_view body);

}  // namespace zelk::marketplace::velvetyne
