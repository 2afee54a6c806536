// Cross-check against fontTools' reading of real Debian fonts (installed by scripts/setup.sh;
// a font that is missing is skipped).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/json.h"
#include "index/cmap_table.h"
#include "index/face_extract.h"
#include "index/font_patch.h"
#include "index/unicode_blocks.h"
#include "support/process.h"

namespace zelk::index {
namespace {

const char* const kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf",
    "/usr/share/fonts/truetype/inter-vf/Inter.var.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
};

// Stream buffer iterators copy every byte, where formatted extraction would skip whitespace. A
// file that cannot be opened gives an empty result.
test::FontBytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads every installed font both ways and compares them face by face. The script is run once with
// all paths, and its JSON answer maps each path to a list of faces.
TEST(DebianFonts, AgreeWithFontTools) {
    std::vector<std::string> argv = {"/usr/bin/python3", std::string(ZELK_TEST_FIXTURES) + "/font_facts.py"};
    for (const char* f : kFonts) {
        if (std::filesystem::exists(f)) argv.emplace_back(f);
    }
    // The interpreter and the script are always there, so a size of 2 means that no font was
    // added.
    if (argv.size() == 2) GTEST_SKIP() << "no Debian test fonts installed";
    auto py = test::run_process(argv);
    ASSERT_EQ(py.exit_code, 0) << py.err;
    auto expected = Json::parse(py.out);

    for (const auto& [path, faces] : expected.items()) {
        SCOPED_TRACE(path);
        auto bytes = read_file(path);
        auto records = parse_font_bytes(bytes, path);
        ASSERT_TRUE(records.ok()) << records.error().display();
        auto tables = open_faces(bytes);
        ASSERT_TRUE(tables.ok());
        // Records, tables and the script's faces are all walked with the same index below, so the
        // face count has to match before the loop starts.
        ASSERT_EQ(records->size(), faces.size());
        for (std::size_t i = 0; i < faces.size(); ++i) {
            const auto& want = faces[i];
            const auto& r = records.value()[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(r.family_name, want["familyName"].get<std::string>());
            EXPECT_EQ(r.subfamily_name, want["subfamilyName"].get<std::string>());
            EXPECT_EQ(r.postscript_name, want["postscriptName"].get<std::string>());
            // The weight is compared only where the script reports one; null leaves it unchecked.
            if (!want["weightClass"].is_null()) {
                EXPECT_EQ(r.weight_class, want["weightClass"].get<int>());
            }
            EXPECT_EQ(r.width_class, want["widthClass"].get<int>());
            EXPECT_EQ(r.units_per_em, want["unitsPerEm"].get<int>());
            EXPECT_EQ(r.num_glyphs, want["numGlyphs"].get<std::uint32_t>());

            // The lengths must agree first, because the loop indexes both lists by the same
            // number.
            ASSERT_EQ(r.axes.size(), want["axes"].size());
            for (std::size_t a = 0; a < r.axes.size(); ++a) {
                const auto& w = want["axes"][a];
                // The row lists its values in the order of VariationAxis's members. JSON numbers
                // are doubles, so they are narrowed to float before the comparison.
                db::VariationAxis axis{w[0], w[1].get<float>(), w[2].get<float>(), w[3].get<float>(), w[4]};
                EXPECT_EQ(r.axes[a], axis);
            }
            // The flag must follow from the axes: set when there is at least one, clear when there
            // are none.
            EXPECT_EQ(r.is_variable, !r.axes.empty());
            ASSERT_EQ(r.named_instances.size(), want["instances"].size());
            for (std::size_t n = 0; n < r.named_instances.size(); ++n) {
                const auto& w = want["instances"][n];
                // An instance row is a name followed by its coordinates, each a pair of axis tag
                // and value, and the order of the coordinates is compared too.
                db::NamedInstance inst{w[0], {}};
                for (const auto& c : w[1]) inst.coordinates.emplace_back(c[0], c[1].get<float>());
                EXPECT_EQ(r.named_instances[n], inst);
            }

            // Both sides are reduced to pairs of tag and source, so order and repeated entries
            // count in the comparison.
            std::vector<std::pair<std::string, std::string>> features;
            for (const auto& f : r.open_type_features.all_features) features.emplace_back(f.tag, f.source);
            std::vector<std::pair<std::string, std::string>> want_features;
            for (const auto& f : want["features"]) want_features.emplace_back(f[0], f[1]);
            EXPECT_EQ(features, want_features);

            auto want_cps = want["codePoints"].get<std::vector<std::uint32_t>>();
            auto map = best_char_map(tables.value()[i]);
            ASSERT_TRUE(map);
            auto cps = mapped_code_points(*map);
            // Sorting makes the comparison independent of the order in which the map yields its
            // code points; the script's list is compared as it comes.
            std::sort(cps.begin(), cps.end());
            EXPECT_EQ(cps, want_cps);
            // The expected blocks are worked out from fontTools' code points, not from our own
            // map, so a misread map cannot make both sides agree.
            EXPECT_EQ(r.unicode_blocks, blocks_bitset(want_cps));
        }
    }
}

// Serif faces whose PANOSE says Cove, or that have only a name or a description to say what they
// are, are filed as serif; a family name outweighs PANOSE bytes copied from another family.
TEST(DebianFonts, CategoryFollowsWhatTheFaceSaysOfItself) {
    using C = db::FontCategory;
    // The pairs set evidence against evidence: a name with "Serif" or "Sans" has to outweigh
    // contrary PANOSE bytes, and a face with no evidence is expected to be sans serif.
    const std::pair<const char*, C> cases[] = {
        {"/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf", C::Serif},          // PANOSE Cove
        {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", C::Serif}, // a Naskh, by its description
        {"/usr/share/fonts/truetype/noto/NotoSerifKhojki-Regular.ttf", C::Serif},    // PANOSE says sans
        {"/usr/share/fonts/truetype/noto/NotoSansMedefaidrin-Regular.ttf", C::SansSerif},  // PANOSE says Cove
        {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", C::Serif},
        {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", C::SansSerif},
        {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", C::SansSerif},
        {"/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf", C::SansSerif},  // nothing says
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", C::Monospace},
    };
    // Counts the fonts that were really examined, so that a machine with none of them reports a
    // skip instead of a pass.
    int checked = 0;
    for (const auto& [path, category] : cases) {
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(path);
        auto records = parse_font_bytes(read_file(path), path);
        ASSERT_TRUE(records.ok()) << records.error().display();
        // Only the first face of each file is judged.
        const auto& r = records->front();
        EXPECT_EQ(r.category, category);
        // The serif flag is left open for the monospaced face, where the category alone does not
        // settle it.
        if (category != C::Monospace) EXPECT_EQ(r.is_serif, category == C::Serif);
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "no Debian test fonts installed";
}

}  // namespace
}  // namespace zelk::index
