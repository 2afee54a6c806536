#pragma once
// Where activated fonts are linked and where fontconfig learns about them. Environment variables
// come first, so tests and portable set-ups never touch a user's real folders.
#include <filesystem>

#include "base/error.h"

namespace zelk::platform {

namespace fs = std::filesystem;

// This login session's folder of the app: $XDG_RUNTIME_DIR/<id>, else a private folder of this
// user in the temporary folder. Not created.
fs::path runtime_app_dir();
// Fonts of this login session: runtime_app_dir()/fonts. Not created.
fs::path login_fonts_dir();
// Fonts of this user across logins: $XDG_DATA_HOME/fonts/<id>, else ~/.local/share/fonts/<id>.
fs::path user_fonts_dir();
// The user's fontconfig snippets: $XDG_CONFIG_HOME/fontconfig/conf.d, else ~/.config/...
fs::path fontconfig_user_confd();

// Creates `dir` with its parents. A folder that must stay private (mode 0700) is refused when
// something else already sits there: another user's folder, a link, a folder others can enter.
Status create_font_folder(const fs::path& dir, bool private_to_user);

}  // namespace zelk::platform
