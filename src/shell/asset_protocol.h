#pragma once
// The asset protocol: local font files for previews, served only inside the asset scope.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/asset_scope.h"

namespace zelk::shell {

inline constexpr std::string_view kAssetScheme = "asset";

struct AssetResponse {
    int status = 200;
    std::string content_type;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// "%41b%2Fc" -> "Ab/c"; nothing for a malformed escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text);

// The absolute path an asset URL names: "asset://localhost/%2Fhome%2Fa.ttf" -> "/home/a.ttf".
// Nothing for another scheme or host, a relative path, or any ".." component.
std::optional<std::filesystem::path> asset_url_path(std::string_view url);

// Grants for the configured patterns; a pattern whose base folder is unknown is skipped.
// Each "<folder>/*" admits the folder's direct entries.
void grant_scope_patterns(platform::AssetScope& scope, const std::vector<std::string>& patterns,
                          const std::map<std::string, std::filesystem::path>& base_folders);

// Answers one request: 200 with the file, 206 for a byte range, 403 outside the scope,
// 404 for a missing file, 416 for a range past the end.
AssetResponse serve_asset(std::string_view url, std::optional<std::string_view> range_header,
                          const platform::AssetScope& scope);

std::string_view font_content_type(const std::filesystem::path& path);

}  // namespace zelk::shell
