// What a typographer would say of real Debian fonts: their category, their scripts and their
// x-height. The packages come from scripts/setup.sh; a face whose package is missing is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/json.h"
#include "index/face_extract.h"
#include "support/process.h"

namespace zelk::index {
namespace {

using C = db::FontCategory;

// The directory constants end in a slash so that a file name can be appended directly; kFiraCode
// and kAmiri are complete paths.
const std::string kUrw = "/usr/share/fonts/opentype/urw-base35/";
const std::string kLibertine = "/usr/share/fonts/opentype/linux-libertine/";
const std::string kFree = "/usr/share/fonts/truetype/freefont/";
const std::string kLm = "/usr/share/texmf/fonts/opentype/public/lm/";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";
const std::string kLiberation = "/usr/share/fonts/truetype/liberation2/";
const std::string kNoto = "/usr/share/fonts/truetype/noto/";
const std::string kInter = "/usr/share/fonts/truetype/inter-vf/";
const std::string kFiraCode = "/usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf";
const std::string kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";

// An unreadable file gives an empty vector. Callers go through first_face, which looks for the
// file before reading it.
std::vector<std::uint8_t> read_font_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first face of the file, or nullopt with the reason when the file is not installed.
std::optional<db::FontRecord> first_face(const std::string& path, std::vector<std::string>& absent) {
    // Only a missing file is added to absent. The callers compare that list's size with their
    // number of cases, so a font that is present but fails to parse must not be counted there.
    if (!std::filesystem::is_regular_file(path)) {
        absent.push_back(path);
        return std::nullopt;
    }
    auto records = parse_font_bytes(read_font_bytes(path), path);
    // A parse failure is recorded here and the caller then moves on to its next font. gtest
    // evaluates the streamed message only when the check fails, so error() is not asked of a good
    // result.
    EXPECT_TRUE(records.ok()) << path << ": " << records.error().display();
    if (!records.ok() || records->empty()) return std::nullopt;
    return records->front();
}

// Each path gets its own indented line. The text begins with a line break, so it can follow a
// heading directly.
std::string absent_list(const std::vector<std::string>& absent) {
    std::string out;
    for (const auto& a : absent) out += "\n  " + a;
    return out;
}

// Each row pairs a file with its expected category. Upright and slanted cuts of one family share a
// category, so a slant alone must not turn a serif into handwriting; Z003 is the row that has to
// be handwriting. The symbol fonts, which have no ordinary letters to judge, belong under display.
TEST(DebianTypography, EachFamilyIsFiledAsATypographerWould) {
    const std::pair<std::string, C> cases[] = {
        // Text serifs whose tables say nothing of their style: only their letters do.
        {kUrw + "C059-Roman.otf", C::Serif},
        {kUrw + "C059-Italic.otf", C::Serif},
        {kUrw + "P052-Roman.otf", C::Serif},
        {kUrw + "P052-Italic.otf", C::Serif},
        {kUrw + "NimbusRoman-Regular.otf", C::Serif},
        {kUrw + "NimbusRoman-BoldItalic.otf", C::Serif},
        {kUrw + "URWBookman-Light.otf", C::Serif},
        {kUrw + "URWBookman-DemiItalic.otf", C::Serif},
        {kUrw + "Z003-MediumItalic.otf", C::Handwriting},
        {kUrw + "NimbusSans-Regular.otf", C::SansSerif},
        {kUrw + "NimbusSans-Italic.otf", C::SansSerif},
        {kUrw + "NimbusSansNarrow-Bold.otf", C::SansSerif},
        {kUrw + "URWGothic-Book.otf", C::SansSerif},
        {kUrw + "URWGothic-DemiOblique.otf", C::SansSerif},
        {kUrw + "NimbusMonoPS-Regular.otf", C::Monospace},
        {kUrw + "StandardSymbolsPS.otf", C::Display},
        {kUrw + "D050000L.otf", C::Display},
        {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", C::Serif},
        {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Italic.otf", C::Serif},
        {kLibertine + "LinLibertine_R.otf", C::Serif},
        {kLibertine + "LinLibertine_RI.otf", C::Serif},
        {kLibertine + "LinLibertine_DR.otf", C::Serif},  // the display cut of a serif
        {kLibertine + "LinBiolinum_R.otf", C::SansSerif},
        {"/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Regular.otf", C::Serif},
        {"/usr/share/fonts/opentype/junicode/JunicodeTwoBeta-Italic.otf", C::Serif},
        {kFree + "FreeSerif.ttf", C::Serif},
        {kFree + "FreeSans.ttf", C::SansSerif},
        {kFree + "FreeMono.ttf", C::Monospace},  // isFixedPitch unset: its advances tell
        {kFiraCode, C::Monospace},
        {kLm + "lmroman10-regular.otf", C::Serif},
        {kLm + "lmroman10-italic.otf", C::Serif},
        {kLm + "lmsans10-regular.otf", C::SansSerif},
        {kLm + "lmmono10-regular.otf", C::Monospace},
        {kDejaVu + "DejaVuSans.ttf", C::SansSerif},
        {kDejaVu + "DejaVuSerif.ttf", C::Serif},
        {kDejaVu + "DejaVuSansMono.ttf", C::Monospace},
        {kLiberation + "LiberationSans-Regular.ttf", C::SansSerif},
        {kLiberation + "LiberationSerif-Italic.ttf", C::Serif},
        {kLiberation + "LiberationMono-Regular.ttf", C::Monospace},
        {kNoto + "NotoSerif-Regular.ttf", C::Serif},
        {kNoto + "NotoSans-Regular.ttf", C::SansSerif},
        {kInter + "Inter.var.ttf", C::SansSerif},
        {kInter + "InterDisplay.var.ttf", C::SansSerif},
        {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", C::SansSerif},
    };
    std::vector<std::string> absent;
    for (const auto& [path, category] : cases) {
        auto r = first_face(path, absent);
        if (!r) continue;
        // Comparing the texts makes a failure show the names of the two categories.
        EXPECT_EQ(db::to_text(r->category), db::to_text(category)) << path;
        // The flag is tied to the category only for serif and sans serif faces; for monospace,
        // handwriting and display either value passes.
        if (category == C::Serif || category == C::SansSerif) EXPECT_EQ(r->is_serif, category == C::Serif) << path;
    }
    // The test is skipped only when every file is missing. With some of them present it gives a
    // verdict on those, and the next line prints what was left out.
    if (absent.size() == std::size(cases)) GTEST_SKIP() << "no test font installed:" << absent_list(absent);
    if (!absent.empty()) std::cout << "skipped, not installed:" << absent_list(absent) << "\n";
}

// Script names are matched exactly, so the lists in the cases must use the same lower-case
// spelling as the record.
bool lists(const db::FontRecord& r, const std::string& script) {
    return std::find(r.script_support.begin(), r.script_support.end(), script) != r.script_support.end();
}

// A script counts when its letters are mapped, not when some code point of one of its blocks is.
// U+FEFF lies in the block U+FE70 to U+FEFF, so a test that only asked whether a block is touched
// would list "arabic" for Inter.
TEST(DebianTypography, ScriptsAreThoseWhoseLettersAreMapped) {
    // Both lists are checked, so a rule that claims too many scripts fails as surely as one that
    // misses some. A script in neither list is not checked: for the Thai font, for instance,
    // nothing is said of Latin.
    struct Case {
        std::string path;
        std::vector<std::string> has;
        std::vector<std::string> lacks;
    };
    const Case cases[] = {
        // These map U+FEFF, a format character of the Arabic Presentation Forms-B block.
        {kInter + "Inter.var.ttf", {"latin", "greek", "cyrillic"}, {"arabic", "thai"}},
        {kNoto + "NotoSerif-Regular.ttf", {"latin", "greek", "cyrillic"}, {"arabic", "thai"}},
        {kFiraCode, {"latin", "greek", "cyrillic"}, {"arabic", "thai"}},
        {kDejaVu + "DejaVuSans.ttf", {"latin", "greek", "cyrillic", "arabic", "hebrew", "georgian"}, {"thai", "cjk"}},
        {kAmiri, {"arabic", "latin"}, {"hebrew"}},
        {kNoto + "NotoSansArabic-Regular.ttf", {"arabic"}, {"latin", "hebrew"}},
        {kNoto + "NotoSansThai-Regular.ttf", {"thai"}, {"arabic", "cjk"}},
        {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", {"latin", "cjk"}, {"arabic"}},
    };
    std::vector<std::string> absent;
    for (const auto& c : cases) {
        auto r = first_face(c.path, absent);
        if (!r) continue;
        for (const auto& s : c.has) EXPECT_TRUE(lists(*r, s)) << c.path << " lacks " << s;
        for (const auto& s : c.lacks) EXPECT_FALSE(lists(*r, s)) << c.path << " lists " << s;
    }
    // As above, one installed font is enough for the test to count as run.
    if (absent.size() == std::size(cases)) GTEST_SKIP() << "no test font installed:" << absent_list(absent);
}

// fontTools' bounds of the glyph of a character, in em: [yMin, yMax].
std::pair<double, double> reference_bounds(const std::string& path, char c) {
    // The path and the character are passed as arguments, not pasted into the script, so neither
    // needs quoting. The pen's bounds are xMin, yMin, xMax, yMax, so indices 1 and 3 are the
    // vertical ones; dividing by the units per em gives the scale of the record's own heights.
    const std::string script =
        "import sys\n"
        "from fontTools.ttLib import TTFont\n"
        "from fontTools.pens.boundsPen import BoundsPen\n"
        "f = TTFont(sys.argv[1])\n"
        "g = f.getGlyphSet()\n"
        "pen = BoundsPen(g)\n"
        "g[f.getBestCmap()[ord(sys.argv[2])]].draw(pen)\n"
        "print(pen.bounds[1] / f['head'].unitsPerEm, pen.bounds[3] / f['head'].unitsPerEm)\n";
    auto py = test::run_process({"/usr/bin/python3", "-c", script, path, std::string(1, c)});
    EXPECT_EQ(py.exit_code, 0) << py.err;
    // If the script prints nothing usable, the zeros remain, and the caller's lower limit on the
    // x-height then stops the test.
    std::pair<double, double> out{0, 0};
    std::sscanf(py.out.c_str(), "%lf %lf", &out.first, &out.second);
    return out;
}

// OS/2 tables before version 2 hold no x-height or cap height: the tops of "x" and "H" do.
TEST(DebianTypography, HeightsMissingFromOs2AreTheTopsOfTheLetters) {
    // The reference is the drawn outline itself: the top of "x" is compared with the recorded
    // x-height and the top of "H" with the cap height. Only these three faces are tried.
    std::vector<std::string> absent;
    int checked = 0;
    for (const auto& path : {kDejaVu + "DejaVuSans.ttf", kDejaVu + "DejaVuSerif.ttf", kDejaVu + "DejaVuSansMono.ttf"}) {
        auto r = first_face(path, absent);
        if (!r) continue;
        // Only the upper bound is used. Each call starts Python once, so a face costs two runs.
        double x_top = reference_bounds(path, 'x').second, h_top = reference_bounds(path, 'H').second;
        // Guards the comparison below, whose tolerance is a share of the reference: with a
        // reference of 0 the tolerance would be 0 too, and a height left at 0 would pass.
        ASSERT_GT(x_top, 0.3) << path;
        // Two percent of the reference is allowed: a top at 0.5 em accepts 0.49 to 0.51.
        EXPECT_NEAR(r->x_height_em, x_top, 0.02 * x_top) << path;
        EXPECT_NEAR(r->cap_height_em, h_top, 0.02 * h_top) << path;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "DejaVu not installed:" << absent_list(absent);
}

// A version 2 OS/2 table keeps its own figures even where the ink differs a little.
TEST(DebianTypography, HeightsTheOs2TableHoldsAreKept) {
    std::vector<std::string> absent;
    auto r = first_face(kLiberation + "LiberationSans-Regular.ttf", absent);
    if (!r) GTEST_SKIP() << "Liberation not installed:" << absent_list(absent);
    // The expected values are written as font units over 2048 units per em, about 0.528 for the
    // x-height and 0.688 for the cap height. The comparison allows only float rounding, so a
    // height measured from the letters instead would fail as soon as it differed by a single unit.
    EXPECT_FLOAT_EQ(r->x_height_em, 1082.0f / 2048.0f);
    EXPECT_FLOAT_EQ(r->cap_height_em, 1409.0f / 2048.0f);
}

}  // namespace
}  // namespace zelk::index
