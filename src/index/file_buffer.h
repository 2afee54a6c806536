#pragma once
// Whole font files read into one reusable buffer: a pool worker keeps one for all the files it
// parses, so fresh pages are paid for once per worker rather than once per file.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "base/error.h"
#include "index/byte_reader.h"

namespace zelk::index {

// Larger files are refused unread: no font comes near it, and a scan holds several files at once.
inline constexpr std::size_t kMaxFontFileBytes = std::size_t{256} << 20;

class FileBuffer {
public:
    // `reserve`: address space taken at the first read, for a buffer that serves many files. A
    // page costs its zeroing only when first touched, so one reserved region is zeroed once up to
    // the largest file, where growing file by file zeroed every new copy again.
    explicit FileBuffer(std::size_t limit = kMaxFontFileBytes, std::size_t reserve = 0)
        : limit_(limit), reserve_(reserve) {}
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // The whole file, valid until the next read; an io error when it cannot be opened or read,
    // "file too large: ..." when it holds more than the limit (nothing past the limit is read).
    Result<Bytes> read(const std::filesystem::path& path);
    std::size_t capacity() const { return capacity_; }
    // Gives the memory back when it has grown past `keep` bytes, so one big file does not stay
    // paid for until the buffer dies.
    void trim(std::size_t keep);

private:
    // Keeps the first `keep` bytes.
    bool grow(std::size_t wanted, std::size_t keep);

    std::size_t limit_;
    std::size_t reserve_;
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace zelk::index
