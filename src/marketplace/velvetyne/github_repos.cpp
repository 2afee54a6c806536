#include "marketplace/velvetyne/github_repos.h"

#include <array>

#include "base/json_reader.h"

namespace zelk::marketplace::velvetyne {

namespace {

constexpr std::array<std::string_view, 4> kKeys = {"name", "description", "html_url", "stargazers_count"};
constexpr base::RecordShape kShape{
    .name = "struct GithubRepo", .keys = kKeys, .optional_mask = 0b1010, .min_elements = 3};

Status read_repo(base::JsonReader& r, GithubRepo& out) {
    return r.read_record(kShape, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_string(out.name);
            case 1: return r.read_optional_string(out.description);
            case 2: return r.read_string(out.html_url);
            default: return r.read_u32(out.stargazers_count);
        }
    });
}

}  // namespace

Result<std::vector<GithubRepo>> read_repo_list(std::string_view body) {
    base::JsonReader r(body);
    std::vector<GithubRepo> repos;
    ZELK_CHECK(r.read_list(repos, [&](GithubRepo& repo) { return read_repo(r, repo); }));
    ZELK_CHECK(r.finish());
    return repos;
}

}  // namespace zelk::marketplace::velvetyne
