#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace zelk::platform {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Closes the descriptor and removes the temporary file unless it was renamed into place.
struct TempFile {
    std::string path;
    int fd = -1;
    bool committed = false;
    ~TempFile() {
        if (fd >= 0) close(fd);
        if (!committed) unlink(path.c_str());
    }
};

std::error_code write_all(int fd, std::string_view content) {
    for (size_t done = 0; done < content.size();) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return last_error();
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

// Writes and flushes `content` to a temporary file beside `path` with `mode`.
std::error_code write_temp_beside(TempFile& tmp, const std::filesystem::path& path, std::string_view content,
                                  mode_t mode) {
    // Unique per call: two threads writing one path must not share a temporary file.
    static std::atomic<unsigned long> counter{0};
    tmp.path = path.string() + ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    tmp.fd = open(tmp.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (tmp.fd < 0) return last_error();
    if (auto err = write_all(tmp.fd, content)) return err;
    if (fsync(tmp.fd) != 0) return last_error();
    if (close(tmp.fd) != 0) {
        tmp.fd = -1;
        return last_error();
    }
    tmp.fd = -1;
    return {};
}

}  // namespace

std::error_code write_file_atomically(const std::filesystem::path& path, std::string_view content) {
    TempFile tmp;
    if (auto err = write_temp_beside(tmp, path, content, 0644)) return err;
    if (rename(tmp.path.c_str(), path.c_str()) != 0) return last_error();
    tmp.committed = true;
    return {};
}

std::error_code create_private_file(const std::filesystem::path& path, std::string_view content) {
    TempFile tmp;
    if (auto err = write_temp_beside(tmp, path, content, 0600)) return err;
    // link() never replaces: of two writers racing, the second finds the first's file.
    return link(tmp.path.c_str(), path.c_str()) == 0 ? std::error_code{} : last_error();
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return last_error();
    auto err = write_all(fd, content);
    if (close(fd) != 0 && !err) err = last_error();
    return err;
}

std::string read_whole_file(const std::filesystem::path& path, std::error_code& ec) {
    ec.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        ec = last_error();
        return {};
    }
    std::string out;
    char buf[16384];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ec = last_error();
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return out;
}

}  // namespace zelk::platform
