#pragma once
#include <string_view>

namespace zelk::base {

// Every temporary file the product makes starts with this, so that a start-up can find and
// remove what an interrupted run left behind.
inline constexpr std::string_view kTempPrefix = ".zelk-tmp-";

}  // namespace zelk::base
