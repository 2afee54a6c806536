#pragma once
// Tells other programs that the fonts of a folder changed, by refreshing fontconfig's cache of
// that folder. Bounded in time; whether it worked is not looked at.
#include <chrono>
#include <filesystem>
#include <set>

namespace zelk::platform {

inline constexpr std::chrono::milliseconds kFontChangeTimeout{5000};

void broadcast_font_change(const std::filesystem::path& folder,
                           std::chrono::milliseconds timeout = kFontChangeTimeout);

// While one is alive on this thread, broadcasts are collected and sent once per folder when the
// outermost one ends. A refresh rescans the whole folder, so a batch of fonts refreshed one by
// one would cost time growing with the square of its size.
class FontChangeBatch {
public:
    FontChangeBatch();
    ~FontChangeBatch();
    FontChangeBatch(const FontChangeBatch&) = delete;
    FontChangeBatch& operator=(const FontChangeBatch&) = delete;
};

}  // namespace zelk::platform
