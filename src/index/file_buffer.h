#pragma once
// Whole font files read into one reusable buffer: a pool worker keeps one for all the files it
// parses, so fresh pages are paid for once per worker rather than once per file.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "base/error.h"
#include "index/byte_reader.h"

namespace zelk::index {

class FileBuffer {
public:
    FileBuffer() = default;
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    // The whole file, valid until the next read; an io error when it cannot be opened or read.
    Result<Bytes> read(const std::filesystem::path& path);
    std::size_t capacity() const { return capacity_; }

private:
    // Keeps the first `keep` bytes.
    bool grow(std::size_t wanted, std::size_t keep);

    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
};

}  // namespace zelk::index
