#pragma once
// The Google Fonts metadata request and the line rule that reads its body: one family object
// per line; other lines are ignored and a line that does not read is skipped.
#include <string_view>
#include <vector>

#include "base/error.h"
#include "marketplace/google_fonts/gmeta_family.h"
#include "security/https_client.h"

namespace zelk::marketplace::google_fonts {

inline constexpr std::string_view kLogTarget = "zelk_app_lib::marketplace::google_fonts";
inline constexpr std::string_view kUserAgent = "ZELK-Ombrix/0.1";

// The families of the lines that, trimmed of Unicode white space, start with "{" and read.
std::vector<GMetaFamily> metadata_families(std::string_view body);

// Errors: "google metadata request failed: ...", "google metadata read failed: ..." and
// "google metadata returned zero families".
Result<std::vector<GMetaFamily>> fetch_metadata_families(const security::Transport& transport);

}  // namespace zelk::marketplace::google_fonts
