// Every font-reading path of the glyph pictures on truncated, bit-flipped and extreme fonts:
// nothing or a picture, never a crash (run under the sanitizers too).
#include <gtest/gtest.h>


#include "glyph/nominal_glyph.h"
#include "glyph/render_glyph.h"
#include "index/font_patch.h"

namespace zelk::glyph {
namespace {

using test::FontBytes;

// Drives two separate routes into the font: the character lookup over the parsed tables, and the
// renderer, which opens the raw bytes itself. The results are dropped, since only returning
// without a crash matters.
void read_everything(const FontBytes& b) {
    for (std::uint32_t face : {0u, 1u}) {
        // A font whose tables can't be opened skips the lookup only; the renderer below still gets
        // its try at the same bytes.
        if (auto tables = index::open_face(b, face); tables.ok()) {
            for (std::uint32_t c : {0x20u, 0x41u, 0x6Cu, 0x1F600u}) (void)nominal_glyph(*tables, c);
        }
        // The weight setting gives the variable fixtures a variation to apply while they are
        // damaged.
        auto renderer = GlyphRenderer::open(b, face, 20, {{"wght", 700}});
        // Refusing a damaged font is a valid outcome, so this is no failure.
        if (!renderer) continue;
        for (std::uint32_t gid : {1u, 2u, 5u}) (void)renderer->render(gid);
    }
    (void)render_glyph_png(b, 0, 2, 0.5f, {});
}

class GlyphFuzz : public testing::TestWithParam<const char*> {};

TEST_P(GlyphFuzz, Truncated) {
    test::for_each_truncation(test::read_fixture(GetParam()), 3, read_everything);
}

TEST_P(GlyphFuzz, FlippedBytes) {
    test::for_each_flipped(test::read_fixture(GetParam()), 200, 12, read_everything);
}

TEST_P(GlyphFuzz, ExtremeWords) {
    auto full = test::read_fixture(GetParam());
    // Every fourth offset from 4 on is overwritten, in a new copy each time, so damage never adds
    // up between rounds.
    for (std::size_t at = 4; at + 1 < full.size(); at += 4) {
        for (std::uint16_t v : {std::uint16_t{0xFFFF}, std::uint16_t{0x8000}}) {
            auto b = full;
            test::put16(b, at, v);
            read_everything(b);
        }
    }
}

// Each fixture name runs through all three tests above, so a fixture added here gets every kind of
// damage.
INSTANTIATE_TEST_SUITE_P(Fixtures, GlyphFuzz,
                         testing::Values("static.ttf", "cubic.otf", "colr.ttf", "sbix.ttf", "cbdt.ttf", "ebdt.ttf",
                                         "avar.ttf", "duo.ttc"));

}  // namespace
}  // namespace zelk::glyph
