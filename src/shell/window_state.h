#pragma once
// Window geometry remembered across runs, one record per window label, in its own file.
#include <filesystem>
#include <optional>
#include <string>

namespace zelk::shell {

inline constexpr const char* kWindowStateFile = ".window-state.json";

struct WindowGeometry {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = false;
    bool fullscreen = false;
};

// Nothing when the file or the label's record is missing or unreadable.
std::optional<WindowGeometry> load_window_state(const std::filesystem::path& file, const std::string& label);
// Replaces the label's record, keeping the others; written atomically.
bool save_window_state(const std::filesystem::path& file, const std::string& label, const WindowGeometry& g);

}  // namespace zelk::shell
