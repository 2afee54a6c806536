#pragma once
// The font files each installable source offers for a family, in the order it offers them.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "commands/marketplace/install_types.h"
#include "security/https_client.h"

namespace zelk::commands::marketplace {

// Static weights from the per-font metadata (400 when it can't be read), or the one variable
// file. Never empty, never fails; an unreachable metadata request is a debug record.
std::vector<DownloadTarget> fontsource_file_list(std::string_view id, std::string_view family,
                                                 const security::Transport& transport = {});

// The font files a css2 stylesheet names, one per @font-face piece holding "url(".
std::vector<DownloadTarget> google_css_targets(std::string_view css, std::string_view stem);
Result<std::vector<DownloadTarget>> google_css_file_list(std::string_view family,
                                                          const security::Transport& transport = {});

// The files of a Fontshare style list body. `log_missing_files` writes a debug record for each
// style without a file URL (the single-font install does, a batch item doesn't).
Result<std::vector<DownloadTarget>> fontshare_targets(std::string_view body, std::string_view family,
                                                      bool log_missing_files);
Result<std::vector<DownloadTarget>> fontshare_file_list(std::string_view id, std::string_view family,
                                                        bool log_missing_files,
                                                        const security::Transport& transport = {});

}  // namespace zelk::commands::marketplace
