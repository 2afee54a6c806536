#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zelk::test {
namespace {

// Once per process: the namespace change affects the calling thread and everything it starts.
bool private_mounts(std::string& failure) {
    static const std::string error = [] {
        if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
        if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("making mounts private: ") + std::strerror(errno);
        return std::string();
    }();
    failure = error;
    return error.empty();
}

std::filesystem::path filler_of(const std::filesystem::path& mount) { return mount / ".filler"; }

}  // namespace

SmallDisk::SmallDisk(std::size_t bytes) {
    if (!private_mounts(failure_)) return;
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", mount_.path().c_str(), "tmpfs", 0, options.c_str()) != 0) {
        failure_ = std::string("mount tmpfs: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    if (mounted_) ::umount2(mount_.path().c_str(), MNT_DETACH);
}

void SmallDisk::fill(std::size_t leave) {
    int fd = ::open(filler_of(path()).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::vector<char> block(64 << 10, 'f');
    // Large writes first, then single pages, then single bytes, until nothing more fits.
    for (std::size_t step : {block.size(), std::size_t{4096}, std::size_t{1}}) {
        while (::write(fd, block.data(), step) > 0) {
        }
    }
    if (leave > 0) {
        off_t size = ::lseek(fd, 0, SEEK_END);
        (void)::ftruncate(fd, size > static_cast<off_t>(leave) ? size - static_cast<off_t>(leave) : 0);
    }
    ::close(fd);
}

void SmallDisk::empty() { ::unlink(filler_of(path()).c_str()); }

ReadOnlyFile::ReadOnlyFile(const std::filesystem::path& file) : file_(file) {
    if (!private_mounts(failure_)) return;
    if (::mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        failure_ = std::string("bind mount: ") + std::strerror(errno);
        return;
    }
    if (::mount(nullptr, file.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        failure_ = std::string("read-only remount: ") + std::strerror(errno);
        ::umount2(file.c_str(), MNT_DETACH);
        return;
    }
    made_ = true;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (made_) ::umount2(file_.c_str(), MNT_DETACH);
}

}  // namespace zelk::test
