#pragma once
// Tells other programs that the fonts of a folder changed, by refreshing fontconfig's cache of
// that folder. Bounded in time; whether it worked is not looked at.
#include <chrono>
#include <filesystem>

namespace zelk::platform {

inline constexpr std::chrono::milliseconds kFontChangeTimeout{5000};

void broadcast_font_change(const std::filesystem::path& folder);

}  // namespace zelk::platform
