#pragma once
// Fonts loaded for this process only: fontconfig application fonts of the current
// configuration, which other programs never see.
#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace zelk::platform {

// Adds `file` for `font_id`; a file already added for another id is not loaded again.
Status add_app_font(std::string_view font_id, const std::filesystem::path& file);
// Drops `font_id`; when the file has no user left, the application font set is rebuilt without
// it. Fails when `font_id` never added `file`.
Status remove_app_font(std::string_view font_id, const std::filesystem::path& file);

}  // namespace zelk::platform
