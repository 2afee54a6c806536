// Files that are not fonts, damaged fonts and fuzzed fonts: a clear failure or a record,
// never a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "index/face_extract.h"
#include "index/font_patch.h"

namespace zelk::index {
namespace {

using test::bytes_of;
using test::FontBytes;

// Gives the whole displayed message, kind prefix included. A success becomes a face count, so it
// can stand in the same tables of expected text.
std::string failure_of(const FontBytes& b, const std::string& path = "/f/x.ttf") {
    auto r = parse_font_bytes(b, path);
    if (r.ok()) return "parsed " + std::to_string(r->size()) + " faces";
    EXPECT_EQ(r.error().kind, base::ErrorKind::FontParse);
    return r.error().display();
}

TEST(ParseFailures, ContainersThatAreNotUnpacked) {
    EXPECT_EQ(failure_of(test::read_fixture("static.woff"), "/f/a.woff"),
              "font parse error: the file is not a TrueType or OpenType font (unknown signature wOFF)");
    EXPECT_EQ(failure_of(test::read_fixture("static.woff2"), "/f/a.woff2"),
              "font parse error: the file is not a TrueType or OpenType font (unknown signature wOF2)");
    // A resource-fork suitcase begins with its data offset, 256.
    FontBytes dfont(512, 0);
    // Byte 2 of a big-endian 32-bit word counts 256s, so the file begins 00 00 01 00. These bytes
    // are not printable, and the message is expected to spell them in hex.
    dfont[2] = 1;
    EXPECT_EQ(failure_of(dfont, "/f/a.dfont"),
              "font parse error: the file is not a TrueType or OpenType font (unknown signature "
              "{0x00}{0x00}{0x01}{0x00})");
}

TEST(ParseFailures, TooShortOrDamagedStructure) {
    const std::string tt("\x00\x01\x00\x00", 4);
    // The sizes in the rows are exact. The 'head' row is a 12-byte header plus one 16-byte record,
    // 28 bytes, while the record asks for data up to 16 + 64 = 80. The row with 0x7fffffff faces
    // ends right after that count, with no room for an offset. The one-face row is 16 bytes long
    // and points at byte 256.
    const std::pair<FontBytes, std::string> cases[] = {
        {{}, "font parse error: the file is shorter than a table directory"},
        {bytes_of("OT"), "font parse error: the file is shorter than a table directory"},
        {bytes_of(tt + std::string("\x00\x01", 2)), "font parse error: the file has a truncated table directory"},
        {bytes_of("true" + std::string(8, '\0')), "parsed 1 faces"},
        {bytes_of(tt + std::string("\x00\x01", 2) + std::string(6, '\0') + "head" + std::string(4, '\0') +
                  std::string("\x00\x00\x00\x10\x00\x00\x00\x40", 8)),
         "font parse error: table 'head' lies outside the file (offset 16, length 64, file size 28)"},
        {bytes_of("ttcf" + std::string(4, '\0') + std::string("\x7f\xff\xff\xff", 4)),
         "font parse error: the font collection header is truncated"},
        {bytes_of("ttcf" + std::string(8, '\0')), "font parse error: the font collection holds no faces"},
        {bytes_of("ttcf" + std::string(7, '\0') + "\x01" + std::string("\x00\x00\x01\x00", 4)),
         "font parse error: face 0 of the collection is shorter than a table directory"},
        {bytes_of("garbage that is no font at all"),
         "font parse error: the file is not a TrueType or OpenType font (unknown signature garb)"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(failure_of(bytes), text);
}

TEST(ParseFailures, OneBadFaceFailsTheCollection) {
    auto b = test::read_fixture("trio.ttc");
    // Face offsets start after 12 bytes and take 4 each, so byte 20 holds the one for face 2. It
    // now points 2 bytes before the end of the file, too few for a table directory. The offsets of
    // faces 0 and 1 are untouched, yet the call must fail as a whole.
    test::put32(b, 12 + 2 * 4, static_cast<std::uint32_t>(b.size() - 2));
    EXPECT_EQ(failure_of(b), "font parse error: face 2 of the collection is shorter than a table directory");
}

class FuzzedFixture : public testing::TestWithParam<const char*> {};

TEST_P(FuzzedFixture, TruncatedAtEveryLength) {
    auto full = test::read_fixture(GetParam());
    for (std::size_t n = 0; n < full.size(); ++n) {
        // The cut gets a buffer of its own rather than a view into the full file, so the bytes
        // past the cut are not there to be read by mistake.
        FontBytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
        auto r = parse_font_bytes(cut, "/f/cut.ttf");
        // A damaged file may still parse, so success is accepted; only the kind of a failure is
        // fixed.
        if (!r.ok()) {
            EXPECT_EQ(r.error().kind, base::ErrorKind::FontParse);
        }
    }
}

TEST_P(FuzzedFixture, FlippedBytes) {
    auto full = test::read_fixture(GetParam());
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<std::size_t> pos(0, full.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255), flips(1, 16);
    for (int round = 0; round < 3000; ++round) {
        auto b = full;
        // Each round damages a fresh copy, so damage does not add up. Positions may repeat and a
        // new byte may equal the old one, so up to 16 bytes change, possibly none.
        for (int i = flips(rng); i > 0; --i) b[pos(rng)] = static_cast<std::uint8_t>(byte(rng));
        auto r = parse_font_bytes(b, "/f/fuzz.ttf");
        if (!r.ok()) {
            EXPECT_EQ(r.error().kind, base::ErrorKind::FontParse);
        }
    }
}

TEST_P(FuzzedFixture, ExtremeValuesInTables) {
    // Every 16-bit word set to 0xFFFF or 0x0000 in turn, past the table directory.
    auto full = test::read_fixture(GetParam());
    // The header takes 12 bytes and each table record 16, with the table count at byte 4: 10
    // tables would end the directory at 172.
    std::size_t directory_end = 12 + 16 * std::size_t{test::be16(full, 4)};
    // In a collection, byte 4 starts the version rather than a table count, so the sum above means
    // nothing and a fixed start replaces it.
    if (std::string(full.begin(), full.begin() + 4) == "ttcf") directory_end = 64;
    for (std::size_t at = directory_end; at + 1 < full.size(); at += 2) {
        // Read as signed, 0xFFFF is -1 and 0x8000 is -32768, the lowest value; unsigned, 0xFFFF is
        // the highest.
        for (std::uint16_t v : {std::uint16_t{0xFFFF}, std::uint16_t{0}, std::uint16_t{0x8000}}) {
            auto b = full;
            test::put16(b, at, v);
            auto r = parse_font_bytes(b, "/f/edge.ttf");
            if (!r.ok()) {
            EXPECT_EQ(r.error().kind, base::ErrorKind::FontParse);
        }
        }
    }
}

TEST(ParseFailures, RealFontCutAndFlipped) {
    const std::string path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(path, std::ios::binary);
    if (!in) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FontBytes full{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (std::size_t step = 0; step < 200; ++step) {
        // Multiplying before dividing keeps the steps even: step 0 gives an empty file and step
        // 199 gives 99.5 percent of the font.
        std::size_t n = full.size() * step / 200;
        auto r = parse_font_bytes(FontBytes(full.begin(), full.begin() + std::ptrdiff_t(n)), path);
        if (!r.ok()) {
            EXPECT_EQ(r.error().kind, base::ErrorKind::FontParse);
        }
    }
    std::mt19937 rng(7);
    // Flips land in the directory and the small tables at the front as often as in glyph data.
    std::uniform_int_distribution<std::size_t> pos(0, 4096);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        auto b = full;
        // Positions run from 0 to 4096 inclusive, so the font must have at least 4097 bytes.
        for (int i = 0; i < 4; ++i) b[pos(rng)] = static_cast<std::uint8_t>(byte(rng));
        auto r = parse_font_bytes(b, path);
        if (!r.ok()) {
            EXPECT_EQ(r.error().kind, base::ErrorKind::FontParse);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FuzzedFixture,
                         testing::Values("static.ttf", "cubic.otf", "variable.ttf", "trio.ttc"));

}  // namespace
}  // namespace zelk::index
