#pragma once
// The one snippet in the user's fontconfig conf.d that adds the login-session font folder, so
// every program using fontconfig sees the fonts linked there.
#include <filesystem>
#include <string>

#include "base/error.h"

namespace zelk::platform {

// conf.d loads only names that start with a digit and end in ".conf".
inline constexpr const char* kFontconfigSnippetName = "50-com.zelk.ombrix-login-fonts.conf";

std::string fontconfig_dir_snippet(const std::filesystem::path& dir);

// Writes the snippet for `dir` (atomically) unless it already reads exactly so.
Status ensure_fontconfig_dir_snippet(const std::filesystem::path& dir);

}  // namespace zelk::platform
