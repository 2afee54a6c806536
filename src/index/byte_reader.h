/*
 * Reads big-endian integers, fixed-point numbers and tags, giving nothing when a read would run
 * past the end of the data.
 */
#pragma once
// Big-endian reads from font data; every read is checked against the data's size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zelk::index {

using Bytes = std::span<const std::uint8_t>;

// Subtracts instead of adding offset and length, because that sum could wrap and pass the test.
inline bool fits(Bytes data, std::size_t offset, std::size_t length) {
    return offset <= data.size() && length <= data.size() - offset;
}

inline std::optional<std::uint16_t> read_u16(Bytes d, std::size_t at) {
    if (!fits(d, at, 2)) return std::nullopt;
    return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}
inline std::optional<std::int16_t> read_i16(Bytes d, std::size_t at) {
    auto v = read_u16(d, at);
    if (!v) return std::nullopt;
    return static_cast<std::int16_t>(*v);
}
inline std::optional<std::uint32_t> read_u32(Bytes d, std::size_t at) {
    if (!fits(d, at, 4)) return std::nullopt;
    return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) |
           std::uint32_t{d[at + 3]};
}
// A 16.16 fixed-point number.
inline std::optional<float> read_fixed(Bytes d, std::size_t at) {
    auto v = read_u32(d, at);
    if (!v) return std::nullopt;
    // Going through a signed integer keeps negative values: 0x00018000 is 1.5 and 0xFFFF0000 is
    // -1.
    return static_cast<float>(static_cast<double>(static_cast<std::int32_t>(*v)) / 65536.0);
}
// The array size demands exactly four characters, so shorter tags need their spaces, as in "CFF ".
constexpr std::uint32_t make_tag(const char (&t)[5]) {
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16) |
           (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

}  // namespace zelk::index
