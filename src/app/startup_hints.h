#pragma once
// What a failed start says and how the process ends.
#include <optional>
#include <string>
#include <string_view>

namespace zelk::app {

inline constexpr int kExitBuildFailed = 1;
inline constexpr int kExitContextPanicked = 101;

// At most one hint for a failed application build, chosen from the error's display text.
std::optional<std::string> startup_hint(std::string_view error_text);

}  // namespace zelk::app
