/*
 * Answers whether files exist from folder listings cached in folders_. exists splits a path and
 * asks folder for its parent's entry; folder settles the ancestors first, so one missing folder
 * marks those below it as gone. Entries last as long as the object, so later changes on disk go
 * unnoticed in folders already listed.
 */
#include "base/file_presence.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>

namespace zelk::base {
namespace {

// "/a/b" → {"/a", "b"}; "/a" → {"/", "a"}; nothing to split for "/" or a relative name.
bool split_last(std::string_view path, std::string_view& parent, std::string_view& name) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || path.size() <= 1) return false;
    parent = slash == 0 ? std::string_view("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
    return !name.empty();
}

}  // namespace

const FilePresence::Folder& FilePresence::folder(const std::string& path) {
    if (auto found = folders_.find(path); found != folders_.end()) return *found->second;
    auto entry = std::make_unique<Folder>();
    std::string_view parent, name;
    bool gone = false;
    if (split_last(path, parent, name)) {
        // The recursion ends where split_last finds nothing to split. The reference stays good
        // while folders_ grows, because each Folder is held by its own unique_ptr.
        const Folder& above = folder(std::string(parent));
        gone = above.state == Folder::State::Gone ||
               (above.state == Folder::State::Listed && !above.names.contains(std::string(name)));
    }
    if (gone) {
        entry->state = Folder::State::Gone;
    } else if (DIR* dir = ::opendir(path.c_str())) {
        entry->state = Folder::State::Listed;
        while (const dirent* e = ::readdir(dir)) {
            entry->names.emplace(e->d_name);
            // A file system that gives no types makes every name one to look at.
            if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) entry->links.emplace(e->d_name);
        }
        ::closedir(dir);
    } else {
        // Only these two errors prove absence. After EACCES, for one, the folder stays Unlisted
        // and exists asks stat instead.
        entry->state = errno == ENOENT || errno == ENOTDIR ? Folder::State::Gone : Folder::State::Unlisted;
    }
    return *folders_.emplace(path, std::move(entry)).first->second;
}

bool FilePresence::exists(std::string_view path) {
    std::string_view parent, name;
    if (!split_last(path, parent, name)) return true;  // no file name to look for: not ours to judge
    const Folder& in = folder(std::string(parent));
    const std::string file_name(name);
    switch (in.state) {
        case Folder::State::Listed:
            if (!in.links.contains(file_name)) return in.names.contains(file_name);
            break;
        case Folder::State::Gone: return false;
        case Folder::State::Unlisted: break;
    }
    struct stat st{};
    const std::string file(path);
    // stat follows links, so a dangling one counts as gone, while a failure that does not prove
    // absence counts as present.
    return ::stat(file.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

}  // namespace zelk::base
