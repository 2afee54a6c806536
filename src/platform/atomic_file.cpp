#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <ctime>

#include "base/unique_fd.h"

namespace zelk::platform {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }
std::error_code error_of(int err) { return {err, std::generic_category()}; }

bool single_component(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string random_temp_name() {
    std::array<unsigned char, 8> bytes{};
    size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(kTempPrefix);
    for (auto b : bytes) {
        name += kHex[b >> 4];
        name += kHex[b & 15];
    }
    return name;
}

// A temporary file in an open folder, removed unless it was moved into place.
struct TempEntry {
    int dir = -1;
    std::string name;
    base::UniqueFd fd;
    bool placed = false;
    ~TempEntry() {
        fd.reset();
        if (!placed && !name.empty()) ::unlinkat(dir, name.c_str(), 0);
    }
};

std::error_code create_temp(TempEntry& tmp, int dir, mode_t mode) {
    // A clash with a name already there (planted or ours) picks another name; never reused.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = random_temp_name();
        int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            tmp.dir = dir;
            tmp.name = std::move(name);
            tmp.fd.reset(fd);
            return {};
        }
        if (errno != EEXIST) return last_error();
    }
    return error_of(EEXIST);
}

std::error_code write_all(int fd, std::string_view content) {
    for (size_t done = 0; done < content.size();) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

// Creates and fills the temporary file and flushes it to disk.
std::error_code fill_temp(TempEntry& tmp, int dir, const FileFiller& fill, mode_t mode) {
    if (auto err = create_temp(tmp, dir, mode)) return err;
    if (auto err = fill(tmp.fd.get())) return err;
    if (::fsync(tmp.fd.get()) != 0) return last_error();
    return {};
}

// The folder `path` lies in, opened for the *at calls.
base::UniqueFd open_parent(const std::filesystem::path& path) {
    auto parent = path.parent_path();
    if (parent.empty()) parent = ".";
    return base::UniqueFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool is_stale_name(std::string_view name) {
    if (name.starts_with(kTempPrefix)) return true;
    // Names of earlier versions: the shared sync file's one temporary name, vault copies and
    // staged updates.
    if (name == "zelk-sync.json.tmp") return true;
    if (!name.starts_with(".")) return false;
    return name.find(".partial-") != std::string_view::npos || name.find(".update-") != std::string_view::npos;
}

}  // namespace

std::error_code replace_file_at(int dir, std::string_view name, const FileFiller& fill, mode_t mode) {
    if (!single_component(name)) return error_of(EINVAL);
    const std::string target(name);
    TempEntry tmp;
    if (auto err = fill_temp(tmp, dir, fill, mode)) return err;
    // A replaced file keeps its mode; a link or anything else there is simply replaced.
    struct stat before {};
    if (::fstatat(dir, target.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(before.st_mode)) {
        ::fchmod(tmp.fd.get(), before.st_mode & 07777);
    }
    if (::close(tmp.fd.release()) != 0) return last_error();
    if (::renameat(dir, tmp.name.c_str(), dir, target.c_str()) != 0) return last_error();
    tmp.placed = true;
    // The rename itself reaches the disk with its folder.
    ::fsync(dir);
    return {};
}

std::error_code replace_file_at(int dir, std::string_view name, std::string_view content) {
    return replace_file_at(dir, name, [content](int fd) { return write_all(fd, content); });
}

std::error_code copy_file_at(int dir, std::string_view name, const std::filesystem::path& source) {
    base::UniqueFd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!in) return last_error();
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return last_error();
    if (!S_ISREG(st.st_mode)) return error_of(EINVAL);
    return replace_file_at(dir, name, [&](int out) -> std::error_code {
        for (off_t offset = 0;;) {
            ssize_t n = ::sendfile(out, in.get(), &offset, 1 << 24);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return last_error();
            if (n == 0) return {};
        }
    });
}

std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view content) {
    auto dir = open_parent(path);
    if (!dir) return last_error();
    return replace_file_at(dir.get(), path.filename().string(), content);
}

std::error_code create_private_file(const std::filesystem::path& path, std::string_view content) {
    const std::string name = path.filename().string();
    if (!single_component(name)) return error_of(EINVAL);
    auto dir = open_parent(path);
    if (!dir) return last_error();
    TempEntry tmp;
    if (auto err = fill_temp(tmp, dir.get(), [content](int fd) { return write_all(fd, content); }, 0600)) return err;
    // The umask may only narrow, but a folder's default ACL could widen: the owner alone reads it.
    if (::fchmod(tmp.fd.get(), 0600) != 0) return last_error();
    // linkat never replaces and never follows a link at the new name: of two writers racing, the
    // second finds the first's file.
    if (::linkat(dir.get(), tmp.name.c_str(), dir.get(), name.c_str(), 0) != 0) return last_error();
    ::fsync(dir.get());
    return {};
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return last_error();
    auto err = write_all(fd, content);
    if (::close(fd) != 0 && !err) err = last_error();
    return err;
}

std::string read_whole_file(const std::filesystem::path& path, std::error_code& ec) {
    ec.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = last_error();
        return {};
    }
    std::string out;
    char buf[16384];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ec = last_error();
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

std::size_t remove_stale_temp_files(const std::filesystem::path& folder, std::chrono::seconds age) {
    base::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) return 0;
    int listing_fd = ::dup(dir.get());
    if (listing_fd < 0) return 0;
    DIR* listing = ::fdopendir(listing_fd);
    if (!listing) {
        ::close(listing_fd);
        return 0;
    }
    const std::time_t cutoff = std::time(nullptr) - static_cast<std::time_t>(age.count());
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_stale_name(entry->d_name)) continue;
        struct stat st {};
        if (::fstatat(dir.get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_mtime > cutoff) continue;
        if (::unlinkat(dir.get(), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(listing);
    return removed;
}

}  // namespace zelk::platform
