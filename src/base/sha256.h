#pragma once
// SHA-256 digests as 64 lower-case hexadecimal characters, the form font ids are made of.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"

struct evp_md_ctx_st;

namespace zelk::base {

// Incremental digest for data that arrives in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(std::span<const std::uint8_t> bytes);
    std::string hex();

private:
    evp_md_ctx_st* ctx_;
};

// Two lower-case hexadecimal characters per byte.
std::string hex_lower(std::span<const std::uint8_t> bytes);

std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view text);

// Streams the file, so that its size does not matter.
Result<std::string> file_sha256_hex(const std::filesystem::path& path);

}  // namespace zelk::base
