// Glyph tracing on truncated, bit-flipped and extreme fonts: a drawing or nothing, never a crash
// (run under the sanitizers too).
#include <gtest/gtest.h>


#include "glyph/calligraphy_trace.h"
#include "index/font_patch.h"

namespace zelk::glyph {
namespace {

using test::FontBytes;

// The results are dropped on purpose: returning at all is what is tested. Face 1 also takes the
// single-face fixtures down the path for a face that doesn't exist, and U+F041 is the code the
// symbol fixture maps.
void trace_everything(const FontBytes& b) {
    for (std::uint32_t face : {0u, 1u}) {
        for (std::uint32_t cp : {0x20u, 0x41u, 0x6Fu, 0x6Cu, 0xF041u}) {
            (void)trace_face_glyph(b, face, cp, CircularNib{10});
            (void)trace_face_glyph(b, face, cp, RectangularNib{400, 0, 30});
        }
    }
}

class CalligraphyFuzz : public testing::TestWithParam<const char*> {};

TEST_P(CalligraphyFuzz, Truncated) {
    test::for_each_truncation(test::read_fixture(GetParam()), 3, trace_everything);
}

TEST_P(CalligraphyFuzz, FlippedBytes) {
    test::for_each_flipped(test::read_fixture(GetParam()), 200, 12, trace_everything);
}

TEST_P(CalligraphyFuzz, ExtremeWords) {
    auto full = test::read_fixture(GetParam());
    // The bound at + 1 keeps both bytes of the word inside the file. Each round starts from a
    // fresh copy, so a font has one damaged word at a time.
    for (std::size_t at = 4; at + 1 < full.size(); at += 4) {
        // 0xFFFF is 65535 unsigned or -1 signed; 0x8000 is 32768 or -32768.
        for (std::uint16_t v : {std::uint16_t{0xFFFF}, std::uint16_t{0x8000}}) {
            auto b = full;
            test::put16(b, at, v);
            trace_everything(b);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CalligraphyFuzz,
                         testing::Values("static.ttf", "cubic.otf", "variable.ttf", "duo.ttc", "symbol_cmap.ttf"));

}  // namespace
}  // namespace zelk::glyph
