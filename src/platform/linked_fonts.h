#pragma once
// Fonts made visible to other programs by a link to the font file in a folder fontconfig scans.
// A font is linked under a name taken from its id, so different files never collide and the
// faces of one collection file share one link; the link goes only when its last user unlinks.
#include <filesystem>
#include <string>
#include <string_view>

#include "base/error.h"

namespace zelk::platform {

namespace fs = std::filesystem;

enum class FontLinkFolder {
    Login,  // this login session (the runtime folder, cleared at logout)
    User,   // this user, across logins
};

fs::path font_link_folder(FontLinkFolder folder);

// The link's file name: the id without its face suffix, plus the file's extension. Ids that are
// not plain hex-like text are hashed, so no id can name a path outside the folder.
std::string font_link_name(std::string_view font_id, const fs::path& file);

// True when `file` is a regular file in a format fontconfig's font reader knows, holding at
// least one face.
bool is_loadable_font_file(const fs::path& file);

// Links `file` for `font_id`; linking a file that is linked already adds a user and keeps the
// one link. For the login folder this also makes sure fontconfig scans that folder.
Status link_font(FontLinkFolder folder, std::string_view font_id, const fs::path& file);
// Drops `font_id` as a user; removes the link when no user of this process is left. A missing
// link is no failure; something other than a link under that name is refused and kept.
Status unlink_font(FontLinkFolder folder, std::string_view font_id, const fs::path& file);

}  // namespace zelk::platform
