// Debian's chromium draws round-nib traces, and their ink matches the glyph pictures of the same
// glyphs at the same scale. Shots of "A" with each nib are kept under the build's artifacts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "base/json.h"
#include "glyph/calligraphy_render.h"
#include "glyph/calligraphy_trace.h"
#include "glyph/render_glyph.h"
#include "index/cmap_table.h"
#include "index/sfnt.h"
#include "support/png_picture.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::glyph {
namespace {

namespace fs = std::filesystem;

constexpr float kSize = 256;  // pixels per em of the pictures
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A file that can't be opened gives an empty vector rather than an error, so a missing font shows
// up as empty bytes.
std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the document to svg_path and returns the job that asks for its shot. The temporary stream
// closes at the end of its statement, so the file is complete before the script reads it. Sizes
// round up so that a partial pixel at the edge isn't cut off: 161 units at 0.5 are 80.5, giving 81
// pixels.
Json svg_job(const CalligraphySvg& svg, float px_per_unit, const fs::path& svg_path, const fs::path& shot) {
    std::ofstream(svg_path) << svg.svg;
    return {{"svg", svg_path.string()},
            {"width", int(std::ceil(svg.width * px_per_unit))},
            {"height", int(std::ceil(svg.height * px_per_unit))},
            {"shot", shot.string()}};
}

// Hands the jobs to the Python script through a file and parses its standard output. On a non-zero
// exit it records the failure and returns an empty array, which the callers' size checks catch
// before they index into it.
Json measure(const Json& jobs, const test::TempDir& dir) {
    const auto request = (dir / "jobs.json").string();
    std::ofstream(request) << jobs.dump();
    auto py = test::run_process({"/usr/bin/python3", std::string(ZELK_TEST_FIXTURES) + "/ink_measure.py", request});
    EXPECT_EQ(py.exit_code, 0) << py.err;
    return py.exit_code == 0 ? Json::parse(py.out) : Json::array();
}

TEST(CalligraphyChromium, RoundNibTraceInkMatchesTheGlyphPicture) {
    const auto bytes = read_file(kFont);
    ASSERT_FALSE(bytes.empty()) << kFont;
    auto face = index::open_face(bytes, 0);
    ASSERT_TRUE(face.ok());
    auto map = index::best_char_map(*face);
    ASSERT_TRUE(map);
    // 256 / 2048 = 0.125 pixels per font unit. The trace is in font units and the picture in
    // pixels per em, so both come out at one scale only if upem is the font's own value.
    const float upem = 2048, px_per_unit = kSize / upem;
    test::TempDir dir;
    Json jobs = Json::array();
    const std::u32string letters = U"AgQS&8";
    for (char32_t c : letters) {
        // A round nib leaves the contour points where they are, so its size of 100 doesn't thicken
        // the ink and the trace can be compared with the plain glyph.
        auto svg = trace_face_glyph(bytes, 0, c, CircularNib{100});
        ASSERT_TRUE(svg);
        const std::string name = "u" + std::to_string(std::uint32_t(c));
        // For each letter the trace goes in first and the picture second, which is why the answers
        // are read at 2 * i and 2 * i + 1.
        jobs.push_back(svg_job(*svg, px_per_unit, dir / (name + ".svg"), dir / (name + ".shot.png")));
        // The renderer takes a glyph id where the tracer takes a character, so the character goes
        // through the font's map first.
        auto picture = render_glyph_png(bytes, 0, index::glyph_for(*map, c), kSize, {});
        ASSERT_TRUE(picture);
        const auto png = dir / (name + ".png");
        // The picture's data is base64 text and has to be decoded to be a PNG file.
        auto png_bytes = test::base64_decode(picture->data);
        std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(png_bytes.data()), std::streamsize(png_bytes.size()));
        jobs.push_back({{"png", png.string()}});
    }
    auto ink = measure(jobs, dir);
    // Six letters with two jobs each make 12 answers.
    ASSERT_EQ(ink.size(), 2 * letters.size());
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const Json& traced = ink[2 * i];
        const Json& pictured = ink[2 * i + 1];
        for (const char* key : {"width", "height", "area"}) {
            const double a = traced[key].get<double>(), b = pictured[key].get<double>();
            // Without this, two blank images would agree, since 0 is within 2% of 0.
            EXPECT_GT(b, 0);
            EXPECT_LE(std::abs(a - b), 0.02 * b) << "U+" << std::uint32_t(letters[i]) << " " << key << ": chromium " << a
                                                 << ", picture " << b;
        }
    }
}

// For a person to look at: "A" written with each nib, as skeleton and as a DejaVu Sans trace.
TEST(CalligraphyChromium, ShotsOfAWithEachNib) {
    // The shots go under the build directory to be looked at later, while the SVG sources stay in
    // the temporary directory.
    const fs::path artifacts = fs::path(ZELK_CLI_PATH).parent_path() / "artifacts" / "calligraphy";
    fs::create_directories(artifacts);
    const auto bytes = read_file(kFont);
    const std::pair<const char*, NibSpec> nibs[] = {
        {"circular", CircularNib{40}},
        {"brush", EllipticalNib{100, 25, 30}},
        {"chisel", RectangularNib{120, 12, 45}},
    };
    test::TempDir dir;
    Json jobs = Json::array();
    for (const auto& [name, nib] : nibs) {
        auto skeleton = render_calligraphy_skeleton("A", nib);
        // Two things can be absent here: the call may fail, or it may succeed with no drawing.
        // Hence the double dereference below.
        ASSERT_TRUE(skeleton.ok() && *skeleton);
        const std::string sk = std::string("skeleton-A-") + name;
        // Skeletons are shot at twice the scale of the traces, as they are drawn on a smaller
        // grid: a capital skeleton is 700 units high, against the font's 2048 units per em.
        jobs.push_back(svg_job(**skeleton, 0.5f, dir / (sk + ".svg"), artifacts / (sk + ".png")));
        auto traced = trace_face_glyph(bytes, 0, 'A', nib);
        ASSERT_TRUE(traced);
        const std::string tr = std::string("trace-A-") + name;
        jobs.push_back(svg_job(*traced, 0.25f, dir / (tr + ".svg"), artifacts / (tr + ".png")));
    }
    auto ink = measure(jobs, dir);
    ASSERT_EQ(ink.size(), jobs.size());
    // A low bar that only tells a drawn letter from a blank shot.
    for (std::size_t i = 0; i < ink.size(); ++i) EXPECT_GT(ink[i]["area"].get<double>(), 100) << jobs[i]["shot"];
}

}  // namespace
}  // namespace zelk::glyph
