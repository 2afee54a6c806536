// The pairing commands on a real library: Debian's own font packages, scanned once.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "db/font_store.h"
#include "pairing/family_key.h"
#include "support/library_fixture.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

// Each folder is added as a source of its own, and a missing one stops the setup with its name.
// The mix of Latin, Arabic and Indic faces gives the script check something to reject.
const char* const kFolders[] = {
    "/usr/share/fonts/truetype/liberation2", "/usr/share/fonts/truetype/firacode",
    "/usr/share/fonts/opentype/junicode",    "/usr/share/fonts/truetype/inter-vf",
    "/usr/share/fonts/truetype/dejavu",      "/usr/share/fonts/truetype/noto",
    "/usr/share/fonts/opentype/fonts-hosny-amiri",
};

class PairingOnDebianFonts : public testing::Test {
protected:
    // Runs once for the whole suite, since scanning several hundred faces for each test would be
    // slow. The tests therefore share one catalog, and a test that writes to it has to clean up
    // after itself.
    static void SetUpTestSuite() {
        lib_ = std::make_unique<test::LibraryFixture>();
        for (const char* folder : kFolders) {
            ASSERT_TRUE(fs::is_directory(folder)) << folder << ": install the font packages of scripts/setup.sh";
            lib_->ok("add_source", Json{{"path", folder}, {"recursive", true}}.dump());
        }
        lib_->ok("scan_library");
        ASSERT_GT(lib_->count("SELECT COUNT(*) FROM fonts"), 300);
    }
    // Releases the library when the suite ends instead of leaving it to the destruction of statics
    // at exit.
    static void TearDownTestSuite() { lib_.reset(); }

    // The slash before the name ties the pattern to the whole file name, so a longer name with the
    // same ending does not match. A file can give several rows, and ordering by id picks the same
    // one on each call.
    static std::string id_at(const std::string& file) {
        auto guard = lib_->state.db->conn();
        auto st = guard->prepare("SELECT id FROM fonts WHERE path LIKE ? ORDER BY id LIMIT 1").value();
        st.bind_text(1, "%/" + file);
        EXPECT_TRUE(st.step().value()) << file;
        return st.column_text(0);
    }
    // Reads the full catalog row, because the reply carries neither the file digest nor the
    // scripts that expect_sound compares.
    static db::FontRecord record(const std::string& id) {
        auto guard = lib_->state.db->conn();
        return db::get_font_by_id(*guard, id).value();
    }
    // Every row: not the anchors' family or file, no family twice, a script in common.
    static void expect_sound(const Json& rows, const std::vector<db::FontRecord>& anchors, const std::string& what) {
        // With several anchors the scripts are pooled, so a row passes if it shares one with any
        // of them, while a family or file of any anchor rules it out.
        std::set<std::string> anchor_keys, anchor_files, anchor_scripts;
        for (const auto& a : anchors) {
            anchor_keys.insert(pairing::normalize_family(a.family_name));
            anchor_files.insert(a.sha256);
            anchor_scripts.insert(a.script_support.begin(), a.script_support.end());
        }
        std::map<std::string, int> families;
        for (const auto& row : rows) {
            const auto font = record(row["fontId"]);
            const auto key = pairing::normalize_family(font.family_name);
            EXPECT_FALSE(anchor_keys.contains(key)) << what << " offers the anchor's family: " << row.dump();
            // Checked beside the family because one file can hold faces under different family
            // names.
            EXPECT_FALSE(anchor_files.contains(font.sha256)) << what << " offers the anchor's file: " << row.dump();
            // Counts by the normalized key: the first face of a family makes it 1, and a second
            // face, even under another spelling with the same key, makes it 2 and fails.
            EXPECT_EQ(++families[key], 1) << what << " offers " << font.family_name << " twice";
            EXPECT_TRUE(std::any_of(font.script_support.begin(), font.script_support.end(),
                                    [&](const std::string& s) { return anchor_scripts.contains(s); }))
                << what << " offers " << font.family_name << ", which shares no script with the anchor";
        }
    }

    static std::unique_ptr<test::LibraryFixture> lib_;
};

std::unique_ptr<test::LibraryFixture> PairingOnDebianFonts::lib_;

TEST_F(PairingOnDebianFonts, PartnersAndLookAlikesNeverTheAnchorsFamilyOrFileAndEachFamilyOnce) {
    // The floors keep expect_sound from passing on an empty reply. They are set as minimums
    // because the number of rows depends on the installed fonts.
    const struct {
        const char* file;
        std::size_t at_least;  // rows each command still finds
    } anchors[] = {
        {"LiberationSerif-Regular.ttf", 10}, {"LiberationSans-Bold.ttf", 10}, {"FiraCode-Regular.ttf", 10},
        {"Inter.var.ttf", 10},               {"Inter-italic.var.ttf", 10},    {"JunicodeTwoBeta-Regular.otf", 10},
        {"NotoSerif-Regular.ttf", 10},       {"Amiri-Regular.ttf", 5},        {"NotoSansTelugu-Regular.ttf", 1},
    };
    for (const auto& a : anchors) {
        const std::string id = id_at(a.file);
        const auto anchor = record(id);
        const std::string file = a.file;
        for (const char* command : {"suggest_pairs", "find_similar_fonts"}) {
            // A limit of 100 asks for as many rows as the commands give; suggest_pairs itself
            // stops at 50.
            const Json rows = lib_->ok(command, Json{{"id", id}, {"limit", 100}}.dump());
            EXPECT_GE(rows.size(), a.at_least) << command << " " << file;
            expect_sound(rows, {anchor}, std::string(command) + " for " + file);
        }
    }
}

TEST_F(PairingOnDebianFonts, DiscoveryNeverTheSeedsFamiliesOrFilesAndEachFamilyOnce) {
    const std::vector<std::vector<const char*>> seed_sets = {
        {"LiberationSerif-Regular.ttf"}, {"FiraCode-Regular.ttf", "Inter.var.ttf"}, {"JunicodeTwoBeta-Italic.otf"}};
    for (const auto& files : seed_sets) {
        // Favorites of the set before would otherwise still act as seeds, and their families would
        // be missing from the anchors checked here.
        lib_->exec("DELETE FROM favorites");
        std::vector<db::FontRecord> seeds;
        std::string what = "discover_weekly from";
        for (const char* file : files) {
            seeds.push_back(record(id_at(file)));
            // All seeds of a set get the same time, which is fine because the checks below do not
            // depend on the order of the seeds.
            lib_->exec("INSERT INTO favorites (font_id, added_at) VALUES ('" + seeds.back().id +
                       "', '2026-01-01T00:00:00Z')");
            what += std::string(" ") + file;
        }
        const Json rows = lib_->ok("discover_weekly", Json{{"limit", 100}}.dump());
        EXPECT_GE(rows.size(), 10u) << what;
        expect_sound(rows, seeds, what);
    }
    // Leaves the shared catalog without favorites for whichever test runs next.
    lib_->exec("DELETE FROM favorites");
}

}  // namespace
}  // namespace zelk::commands
