// The Library's category chips over a real system font folder, through zelk-cli and the real
// scanner and catalog.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "base/json.h"
#include "support/e2e.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

// Collecting into a set folds the faces of one family into a single name, so the tests compare
// families however many weights each has.
std::set<std::string> families_in(const std::filesystem::path& data_dir, const std::string& category) {
    std::set<std::string> out;
    for (const auto& f : invoke_cli(data_dir, "list_fonts", {{"category", category}, {"limit", 50000}})) {
        out.insert(f["familyName"].get<std::string>());
    }
    return out;
}

// Each expected set is compared whole, so a family filed under the wrong category fails twice: it
// is missing from one set and extra in another.
TEST(FontCategoriesCli, EveryChipFindsItsFacesOfTheUrwFolder) {
    const std::filesystem::path urw = "/usr/share/fonts/opentype/urw-base35";
    if (!std::filesystem::is_directory(urw)) GTEST_SKIP() << urw << " not installed (fonts-urw-base35)";
    TempDir dir;
    // The calls share nothing but the data directory, so the source has to be recorded there
    // before the scan.
    invoke_cli(dir.path(), "add_source", {{"path", urw.string()}, {"recursive", false}});
    auto scanned = invoke_cli(dir.path(), "scan_library", Json::object());
    ASSERT_TRUE(scanned.is_object()) << scanned.dump();

    using Families = std::set<std::string>;
    EXPECT_EQ(families_in(dir.path(), "handwriting"), Families{"Z003"});
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(families_in(dir.path(), "serif"), (Families{"C059", "Nimbus Roman", "P052", "URW Bookman"}));
    EXPECT_EQ(families_in(dir.path(), "sans-serif"), (Families{"Nimbus Sans", "Nimbus Sans Narrow", "URW Gothic"}));
    EXPECT_EQ(families_in(dir.path(), "monospace"), Families{"Nimbus Mono PS"});
    EXPECT_EQ(families_in(dir.path(), "display"), (Families{"D050000L", "Standard Symbols PS"}));
}

}  // namespace
}  // namespace zelk::test
