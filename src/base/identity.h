/*
 * Fixed texts that name the program and its version, shared by the including files.
 */
#pragma once

namespace zelk::base {

inline constexpr const char* kProductName = "ZELK";
inline constexpr const char* kVersion = "1.1.0";
inline constexpr const char* kIdentifier = "com.zelk.ombrix";
inline constexpr const char* kAppTarget = "zelk_app_lib";

}  // namespace zelk::base
