#pragma once
// The check every command runs before it writes where the user pointed: an absolute target,
// resolved to its canonical form, outside system folders, the Startup folder and the Windows folder.
// The descriptor forms hold the verdict: the folder is opened, judged where the descriptor really
// is, and written only through that descriptor, so a link swapped in afterwards changes nothing.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/unique_fd.h"

namespace zelk::security {

// Places of this system that no user-chosen write may reach, beside the fixed fragments.
struct WritePlaces {
    std::vector<std::filesystem::path> system_folders;  // refused as system paths
    std::filesystem::path startup_folder;               // empty: none
    std::filesystem::path windows_folder;               // empty: none
};

// The canonical target (through its parent when it does not exist yet), or the refusal. Only
// reads file-system metadata; a last component that is a link is judged where it points.
Result<std::filesystem::path> guard_write_path(std::string_view path, const WritePlaces& places);

// The same for a folder that is created with its missing parents when it does not exist: judged
// at its canonical deepest existing ancestor followed by the rest of the path.
Result<std::filesystem::path> guard_folder_path(std::string_view path, const WritePlaces& places);

// A folder held open after the guard judged where its descriptor really is.
struct GuardedFolder {
    base::UniqueFd fd;
    std::filesystem::path path;  // where the descriptor's folder is, for messages
};

// A file to write: its name inside a guarded folder. Writes replace the folder's entry of that
// name and never follow a link found there.
struct GuardedTarget {
    GuardedFolder folder;
    std::string name;
    std::filesystem::path path() const { return folder.path / name; }
};

// guard_write_path, then the target's folder opened without following links and judged again.
Result<GuardedTarget> guard_write_target(std::string_view path, const WritePlaces& places);

enum class MissingFolder { Create, Fail };

// guard_folder_path, then the folder opened without following links (with `Create`, its missing
// parts made beneath the deepest one that exists) and judged again.
Result<GuardedFolder> guard_open_folder(std::string_view path, const WritePlaces& places,
                                        MissingFolder missing = MissingFolder::Create);

}  // namespace zelk::security
