#pragma once
// Fixture fonts as bytes, and small edits of their tables for tests.
#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelk::test {

using FontBytes = std::vector<std::uint8_t>;

inline FontBytes read_fixture(const std::string& name) {
    std::ifstream in(std::string(ZELK_TEST_FIXTURES) + "/fonts/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline FontBytes bytes_of(const std::string& s) { return FontBytes(s.begin(), s.end()); }

inline std::uint32_t be32(const FontBytes& b, std::size_t at) {
    return (std::uint32_t{b.at(at)} << 24) | (std::uint32_t{b.at(at + 1)} << 16) | (std::uint32_t{b.at(at + 2)} << 8) |
           b.at(at + 3);
}
inline std::uint16_t be16(const FontBytes& b, std::size_t at) {
    return static_cast<std::uint16_t>((b.at(at) << 8) | b.at(at + 1));
}
inline void put16(FontBytes& b, std::size_t at, std::uint16_t v) {
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v);
}
inline void put32(FontBytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, static_cast<std::uint16_t>(v >> 16));
    put16(b, at + 2, static_cast<std::uint16_t>(v));
}

// The damaged copies the fuzz suites feed to a reader. Each prefix of `full`, `step` bytes apart.
template <typename Use>
void for_each_truncation(const FontBytes& full, std::size_t step, Use&& use) {
    for (std::size_t n = 0; n < full.size(); n += step) use(FontBytes(full.begin(), full.begin() + std::ptrdiff_t(n)));
}
// `rounds` copies with 1 to `max_flips` bytes replaced at random; the seed is fixed, so a failure repeats.
template <typename Use>
void for_each_flipped(const FontBytes& full, int rounds, int max_flips, Use&& use) {
    std::mt19937 rng(20261217);
    std::uniform_int_distribution<std::size_t> pos(0, full.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), flips(1, max_flips);
    for (int round = 0; round < rounds; ++round) {
        auto b = full;
        for (int i = flips(rng); i > 0; --i) b[pos(rng)] = static_cast<std::uint8_t>(byte(rng));
        use(b);
    }
}

// Offset of the table directory record of `tag` in a single-face font.
inline std::size_t table_record(const FontBytes& b, const char* tag) {
    std::uint16_t count = be16(b, 4);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t rec = 12 + i * 16;
        if (std::string(reinterpret_cast<const char*>(&b[rec]), 4) == tag) return rec;
    }
    throw std::runtime_error(std::string("no table ") + tag);
}
inline std::size_t table_offset(const FontBytes& b, const char* tag) { return be32(b, table_record(b, tag) + 8); }
inline void set_table_length(FontBytes& b, const char* tag, std::uint32_t length) {
    put32(b, table_record(b, tag) + 12, length);
}
// Renames every name record `from` to `to`.
inline void rename_name_id(FontBytes& b, std::uint16_t from, std::uint16_t to) {
    std::size_t name = table_offset(b, "name");
    std::uint16_t count = be16(b, name + 2);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t rec = name + 6 + i * 12;
        if (be16(b, rec + 6) == from) put16(b, rec + 6, to);
    }
}

}  // namespace zelk::test
