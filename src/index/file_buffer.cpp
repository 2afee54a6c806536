#include "index/file_buffer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelk::index {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMinCapacity = std::size_t{64} << 10;

std::size_t round_up(std::size_t n, std::size_t step) { return (n + step - 1) / step * step; }

}  // namespace

FileBuffer::~FileBuffer() {
    if (data_) ::munmap(data_, capacity_);
}

bool FileBuffer::grow(std::size_t wanted, std::size_t keep) {
    // Page-aligned, unlike a large heap block: the kernel copies into it several times faster.
    // Huge pages, where the system grants them, cut the page faults of big collections.
    std::size_t capacity = wanted >= kHugePage ? round_up(wanted, kHugePage) : round_up(std::max(wanted, kMinCapacity), kMinCapacity);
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
    // One byte past the expected size, so a file that grew since fstat is noticed and read on.
    std::size_t expected = S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : kMinCapacity;
    if (capacity_ < expected && !grow(expected, 0)) return AppError::io_errno(ENOMEM);
    std::size_t size = 0;
    for (;;) {
        if (size == capacity_ && !grow(capacity_ * 2, size)) return AppError::io_errno(ENOMEM);
        ssize_t n = ::read(fd, data_ + size, capacity_ - size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return AppError::io_errno(errno);
        }
        if (n == 0) return Bytes(data_, size);
        size += static_cast<std::size_t>(n);
    }
}

}  // namespace zelk::index
