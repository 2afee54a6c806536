#include "security/write_guard.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text_case.h"

namespace zelk::security {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 15> WRITE_DENYLIST = {
    "/windows/system32", "/windows/syswow64", "/program files/", "/program files (x86)/",
    "/programdata/microsoft/windows/start menu/", "/usr/", "/bin/", "/sbin/", "/etc/", "/boot/", "/proc/", "/sys/",
    "/library/", "/system/", "/applications/",
};
constexpr std::string_view kStartupFragment = "start menu/programs/startup";
constexpr std::string_view kWindowsPrefix = "c:/windows/";
// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMaxLinkHops = 40;

// Lower-cased with forward slashes and one slash at the end, so that a folder equal to a refused
// one matches its fragment as well as everything inside it does.
std::string comparison_text(const fs::path& p) {
    std::string text = base::to_lower_full(p.string());
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Whether the comparison text lies in `folder` or is it; a folder that can't be resolved is
// compared as written.
bool inside(const std::string& text, const fs::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    auto resolved = fs::weakly_canonical(folder, ec);
    return starts_with(text, comparison_text(ec ? folder : resolved));
}

bool present(const fs::path& p) {
    std::error_code ec;
    auto st = fs::status(p, ec);
    return !ec && fs::exists(st);
}

// Where a target that is a dangling link would be written: the end of its chain of links.
Result<fs::path> follow_dangling_links(fs::path target) {
    for (int hop = 0;; ++hop) {
        std::error_code ec;
        auto st = fs::symlink_status(target, ec);
        if (ec || !fs::is_symlink(st) || present(target)) return target;
        if (hop == kMaxLinkHops) return AppError::io_errno(ELOOP);
        auto to = fs::read_symlink(target, ec);
        if (ec) return AppError::io(ec);
        target = to.is_absolute() ? to : target.parent_path() / to;
    }
}

Result<fs::path> canonical_target(const fs::path& target) {
    std::error_code ec;
    if (present(target)) {
        auto canonical = fs::canonical(target, ec);
        if (ec) return AppError::io(ec);
        return canonical;
    }
    auto parent = target.parent_path();
    if (parent.empty() || parent == target || !present(parent)) return AppError::message("parent directory does not exist");
    auto canonical_parent = fs::canonical(parent, ec);
    if (ec) return AppError::io(ec);
    auto name = target.filename();
    if (name.empty() || name == "." || name == "..") return AppError::message("path has no file name");
    return canonical_parent / name;
}

// The refusals, on the canonical form of a target and the text the user typed.
Status refuse_protected(const fs::path& canonical, std::string_view path, const WritePlaces& places) {
    const std::string text = comparison_text(canonical);
    const std::string typed(path);
    for (auto fragment : WRITE_DENYLIST) {
        if (text.find(fragment) != std::string::npos) return AppError::message("refused write to system path: " + typed);
    }
    for (const auto& folder : places.system_folders) {
        if (inside(text, folder)) return AppError::message("refused write to system path: " + typed);
    }
    if (text.find(kStartupFragment) != std::string::npos || inside(text, places.startup_folder)) {
        return AppError::message("refused write to Startup folder");
    }
    if (starts_with(text, kWindowsPrefix) || inside(text, places.windows_folder)) {
        return AppError::message("refused write to Windows directory: " + typed);
    }
    return base::ok_status();
}

Result<std::string> absolute_text(std::string_view path) {
    if (path.empty() || path.front() != '/') return AppError::message("path must be absolute");
    // The system calls would stop at the first NUL and look at another file than the one named.
    if (path.find('\0') != std::string_view::npos) return AppError::io_errno(EINVAL);
    std::string lexical(path);
    while (lexical.size() > 1 && lexical.back() == '/') lexical.pop_back();
    return lexical;
}

// Where the folder a descriptor holds really is, as the kernel names it.
Result<fs::path> descriptor_path(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (n < 0) return AppError::io_errno_at(link, errno);
    if (static_cast<size_t>(n) == buffer.size()) return AppError::io_errno_at(link, ENAMETOOLONG);
    buffer.resize(static_cast<size_t>(n));
    if (buffer.empty() || buffer.front() != '/') return AppError::message("folder is not reachable: " + buffer);
    return fs::path(buffer);
}

// Opens a canonical folder one component at a time from the root, never through a link: a
// component swapped for a link since the guard looked fails instead of leading elsewhere.
Result<base::UniqueFd> open_link_free(const fs::path& canonical, MissingFolder missing) {
    base::UniqueFd dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return AppError::io_errno_at("/", errno);
    fs::path reached = "/";
    for (const auto& part : canonical.relative_path()) {
        const std::string name = part.string();
        if (name.empty()) continue;
        reached /= part;
        const int flags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(dir.get(), name.c_str(), flags);
        if (next < 0 && errno == ENOENT && missing == MissingFolder::Create) {
            if (::mkdirat(dir.get(), name.c_str(), 0755) != 0 && errno != EEXIST) {
                return AppError::io_errno_at(reached.string(), errno);
            }
            next = ::openat(dir.get(), name.c_str(), flags);
        }
        if (next < 0) return AppError::io_errno_at(reached.string(), errno);
        dir.reset(next);
    }
    // Readable, so the folder itself can be flushed after a rename; a folder one may write to but
    // not list still works.
    int readable = ::openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable >= 0) dir.reset(readable);
    return dir;
}

}  // namespace

Result<GuardedTarget> guard_write_target(std::string_view path, const WritePlaces& places) {
    ZELK_TRY(auto canonical, guard_write_path(path, places));
    std::string name = canonical.filename().string();
    if (name.empty() || name == "." || name == "..") return AppError::message("path has no file name");
    ZELK_TRY(auto fd, open_link_free(canonical.parent_path(), MissingFolder::Fail));
    ZELK_TRY(auto real, descriptor_path(fd.get()));
    ZELK_CHECK(refuse_protected(real / name, path, places));
    return GuardedTarget{GuardedFolder{std::move(fd), std::move(real)}, std::move(name)};
}

Result<GuardedFolder> guard_open_folder(std::string_view path, const WritePlaces& places, MissingFolder missing) {
    ZELK_TRY(auto canonical, guard_folder_path(path, places));
    ZELK_TRY(auto fd, open_link_free(canonical, missing));
    ZELK_TRY(auto real, descriptor_path(fd.get()));
    ZELK_CHECK(refuse_protected(real, path, places));
    return GuardedFolder{std::move(fd), std::move(real)};
}

Result<fs::path> guard_write_path(std::string_view path, const WritePlaces& places) {
    ZELK_TRY(auto lexical, absolute_text(path));
    ZELK_TRY(auto target, follow_dangling_links(lexical));
    ZELK_TRY(auto canonical, canonical_target(target));
    ZELK_CHECK(refuse_protected(canonical, path, places));
    return canonical;
}

Result<fs::path> guard_folder_path(std::string_view path, const WritePlaces& places) {
    ZELK_TRY(auto lexical, absolute_text(path));
    const fs::path normal = fs::path(lexical).lexically_normal();
    fs::path existing = normal;
    while (!present(existing) && existing.has_relative_path()) existing = existing.parent_path();
    if (existing == normal) return guard_write_path(path, places);
    std::error_code ec;
    auto canonical = fs::canonical(existing, ec);
    if (ec) return AppError::io(ec);
    canonical /= normal.lexically_relative(existing);
    ZELK_CHECK(refuse_protected(canonical, path, places));
    return canonical;
}

}  // namespace zelk::security
