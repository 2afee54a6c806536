#pragma once
// Whether the files a list of catalog records names are still there. A stat per record costs
// more than the whole list on a big library, so each folder is listed once and its names looked
// up; a folder is known gone when its parent's listing lacks it, without opening it.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zelk::base {

class FilePresence {
public:
    // False only when the file is known to be gone: its folder lacks it or is gone itself. A
    // folder that cannot be listed (no read permission) falls back to a stat of the file.
    bool exists(std::string_view path);

private:
    struct Folder {
        enum class State { Listed, Gone, Unlisted } state = State::Unlisted;
        std::unordered_set<std::string> names;
        std::unordered_set<std::string> links;  // names whose target is looked at when asked
    };
    const Folder& folder(const std::string& path);
    std::unordered_map<std::string, std::unique_ptr<Folder>> folders_;
};

}  // namespace zelk::base
