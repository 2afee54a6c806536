#include "index/file_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace zelk::index {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMinCapacity = std::size_t{64} << 10;

std::size_t round_up(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }

AppError too_large(std::uintmax_t size, std::size_t limit) {
    return AppError::message(fmt::format("file too large: {} bytes or more, fonts are read up to {} bytes", size, limit));
}

}  // namespace

FileBuffer::~FileBuffer() {
    if (data_) ::munmap(data_, capacity_);
}

void FileBuffer::trim(std::size_t keep) {
    if (!data_ || capacity_ <= keep) return;
    ::munmap(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
}

bool FileBuffer::grow(std::size_t wanted, std::size_t keep) {
    // Page-aligned, unlike a large heap block: the kernel copies into it several times faster.
    // Huge pages, where the system grants them, cut the page faults of big collections.
    std::size_t capacity = wanted >= kHugePage ? round_up(wanted, kHugePage) : round_up(std::max(wanted, kMinCapacity), kMinCapacity);
    capacity = std::max(capacity, std::min(reserve_, limit_ + 1));
    void* mem = ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mem == MAP_FAILED) return false;
    if (capacity >= kHugePage) ::madvise(mem, capacity, MADV_HUGEPAGE);
    if (keep > 0) std::memcpy(mem, data_, keep);
    if (data_) ::munmap(data_, capacity_);
    data_ = static_cast<std::uint8_t*>(mem);
    capacity_ = capacity;
    return true;
}

Result<Bytes> FileBuffer::read(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return AppError::io_errno(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st{};
    if (::fstat(fd, &st) != 0) return AppError::io_errno(errno);
    // A directory opens but has no bytes to read, and its size says nothing about them.
    if (S_ISDIR(st.st_mode)) return AppError::io_errno(EISDIR);
    if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > limit_) return too_large(st.st_size, limit_);
    // One byte past the expected size, so a file that grew since fstat is noticed and read on.
    std::size_t expected = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : kMinCapacity;
    if (capacity_ < expected && !grow(expected, 0)) return AppError::io_errno(ENOMEM);
    std::size_t size = 0;
    for (;;) {
        // A file that grew, or one without a size (a pipe, a device), stops at the limit too.
        if (size > limit_) return too_large(size, limit_);
        if (size == capacity_ && !grow(std::min(capacity_ * 2, limit_ + 1), size)) return AppError::io_errno(ENOMEM);
        ssize_t n = ::read(fd, data_ + size, std::min(capacity_, limit_ + 1) - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return AppError::io_errno(errno);
        }
        if (n == 0) return Bytes(data_, size);
        size += static_cast<std::size_t>(n);
    }
}

}  // namespace zelk::index
