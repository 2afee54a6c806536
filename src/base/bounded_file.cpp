/*
 * Reads a whole file into memory under a byte limit, opening it first and then checking the open
 * descriptor, so the file checked is the file read. The size is tested twice, once from fstat
 * before reading and again as data arrives. A file of exactly the limit is accepted.
 */
#include "base/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

namespace zelk::base {
namespace {

// Closes the descriptor on every return path. It must not be copied, since both copies would close
// the same number.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

AppError too_large(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    return AppError::io(fmt::format("{}: file is larger than the {}-byte limit for it", path.string(), max_bytes));
}

}  // namespace

Result<std::optional<std::string>> read_bounded_file_if_present(const std::filesystem::path& path,
                                                                std::uintmax_t max_bytes) {
    // Non-blocking, so that a FIFO put in the file's place is refused below instead of waiting
    // for a writer that may never come.
    Fd in{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (in.fd < 0) {
        // Only a missing file counts as absent; other failures, such as denied permission, are
        // errors.
        if (errno == ENOENT) return std::optional<std::string>();
        return AppError::io_errno_at(path.string(), errno);
    }
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return AppError::io_errno_at(path.string(), errno);
    if (!S_ISREG(st.st_mode)) return AppError::io(path.string() + ": not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return too_large(path, max_bytes);
    // Non-blocking mode was needed only for the open; for a file now known to be regular it is
    // switched off, leaving the other flags as they were.
    const int flags = ::fcntl(in.fd, F_GETFL);
    if (flags < 0 || ::fcntl(in.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return AppError::io_errno_at(path.string(), errno);

    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return AppError::io_errno_at(path.string(), errno);
        if (n == 0) break;
        // The file may grow after fstat: the cap holds for what is actually read.
        if (text.size() + static_cast<std::size_t>(n) > max_bytes) return too_large(path, max_bytes);
        text.append(buf, static_cast<std::size_t>(n));
    }
    return std::optional<std::string>(std::move(text));
}

Result<std::string> read_bounded_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    ZELK_TRY(auto text, read_bounded_file_if_present(path, max_bytes));
    // The inner call reported absence as a value, not an error, so the usual error for a missing
    // file is made here.
    if (!text) return AppError::io_errno_at(path.string(), ENOENT);
    return std::move(*text);
}

}  // namespace zelk::base
