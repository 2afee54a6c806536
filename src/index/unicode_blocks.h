#pragma once
// The curated Unicode block table behind every coverage bitset. Bit numbers are stored in every
// catalog row: never reorder the table.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zelk::index {

struct UnicodeBlock {
    std::string_view name;
    std::uint32_t first;
    std::uint32_t last;  // inclusive
    std::uint16_t bit;
};

inline constexpr std::size_t kBlockCount = 71;
inline constexpr std::size_t kBitsetBytes = 9;

extern const std::array<UnicodeBlock, kBlockCount> CURATED_BLOCKS;

// Bit i (bit i%8 of byte i/8) is set when some code point lies in the block with bit i.
std::vector<std::uint8_t> blocks_bitset(std::span<const std::uint32_t> code_points);
// Whether bit `bit` (bit bit%8 of byte bit/8) is set; a bitset too short for it covers nothing.
bool bit_set(std::span<const std::uint8_t> bitset, std::size_t bit);
// Whether the block of that exact name is covered; an unknown name is not.
bool block_covered(std::span<const std::uint8_t> bitset, std::string_view name);

}  // namespace zelk::index
