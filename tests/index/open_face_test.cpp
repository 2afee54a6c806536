// The inspection commands' font reader: one face, or a failure with the reader's own text.
#include <gtest/gtest.h>

#include "index/font_patch.h"
#include "index/sfnt.h"

namespace zelk::index {
namespace {

using test::bytes_of;
using test::FontBytes;

// Folds both outcomes into one string, so a table row can expect a success or a failure in the
// same column. A failure gives the bare detail; its kind is checked here instead.
std::string open_text(const FontBytes& b, std::uint64_t face) {
    auto r = open_face(b, face);
    if (r.ok()) return "tables " + std::to_string(r->tables.size());
    EXPECT_EQ(r.error().kind, base::ErrorKind::FontParse);
    return r.error().detail;
}

TEST(OpenFace, FailureTexts) {
    // The lengths are spelled out because the literals hold zero bytes: built from the pointer
    // alone, the first string would be empty.
    const std::string tt("\x00\x01\x00\x00", 4), ttc_v1("ttcf\x00\x01\x00\x00", 8);
    // A 12-byte collection header that announces one face and stops before that face's offset.
    // Rows that append 0x10 place the face at byte 16, right after the 4-byte offset itself.
    const std::string one_face = ttc_v1 + std::string("\x00\x00\x00\x01", 4);
    const struct {
        FontBytes bytes;
        std::uint64_t face;
        const char* text;
    } cases[] = {
        {{}, 0, "An offset was out of bounds"},
        {bytes_of("OT"), 0, "An offset was out of bounds"},
        {bytes_of("wOFF"), 0, "Invalid sfnt version 0x774F4646"},
        {bytes_of(std::string("\x00\x01\x00\x01", 4)), 0, "Invalid sfnt version 0x00010001"},
        {bytes_of(tt), 0, "An offset was out of bounds"},
        {bytes_of(tt + std::string(8, '\0')), 0, "tables 0"},
        {bytes_of("true" + std::string(8, '\0')), 0, "tables 0"},
        {bytes_of(tt + std::string(8, '\0')), 1, "Invalid index 1 for font collection"},
        {bytes_of(tt + std::string("\x00\x01", 2) + std::string(6, '\0')), 0, "An offset was out of bounds"},
        {bytes_of(tt + std::string("\x00\x01", 2) + std::string(6, '\0') + "head" + std::string(4, '\0') +
                  std::string("\x00\x00\x00\x10\x00\x00\x00\x40", 8)),
         0, "An offset was out of bounds"},
        {bytes_of("ttcf"), 0, "An offset was out of bounds"},
        {bytes_of(std::string("ttcf\x00\x03\x00\x00", 8) + std::string(4, '\0')), 0, "Invalid ttc tag ttcf"},
        {bytes_of(ttc_v1 + std::string(4, '\0')), 0, "Invalid index 0 for font collection"},
        {bytes_of(one_face), 1, "Invalid index 1 for font collection"},
        {bytes_of(one_face), 18446744073709551615ull, "Invalid index 18446744073709551615 for font collection"},
        {bytes_of(one_face), 0, "An offset was out of bounds"},
        {bytes_of(one_face + std::string("\x00\x00\x00\x10", 4)), 0, "An offset was out of bounds"},
        {bytes_of(one_face + std::string("\x00\x00\x00\x10", 4) + "OTTO" + std::string(8, '\0')), 0, "tables 0"},
        {bytes_of(one_face + std::string("\x00\x00\x00\x10", 4) + "ttcf" + std::string(8, '\0')), 0,
         "Invalid sfnt version 0x74746366"},
    };
    for (const auto& c : cases) EXPECT_EQ(open_text(c.bytes, c.face), c.text) << c.text;
}

TEST(OpenFace, FacesOfARealCollection) {
    auto trio = test::read_fixture("trio.ttc");
    auto all = open_faces(trio);
    ASSERT_TRUE(all.ok());
    for (std::uint64_t i = 0; i < 3; ++i) {
        auto face = open_face(trio, i);
        ASSERT_TRUE(face.ok()) << face.error().detail;
        ASSERT_EQ(face->tables.size(), all.value()[i].tables.size());
        // Both readers were given the same buffer, so the same index must lead to the same name
        // table data. Equal table counts alone would not show that the right face was picked.
        EXPECT_EQ(face->table(make_tag("name"))->data(), all.value()[i].table(make_tag("name"))->data());
    }
    // The loop covered indexes 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(open_text(trio, 3), "Invalid index 3 for font collection");
    // rfind with position 0 can match only at the start, so this is a prefix test: face 0 must
    // open, whatever its number of tables.
    EXPECT_EQ(open_text(test::read_fixture("static.ttf"), 0).rfind("tables ", 0), 0u);
}

}  // namespace
}  // namespace zelk::index
