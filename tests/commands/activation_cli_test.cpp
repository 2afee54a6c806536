// The activation commands through zelk-cli: every call is a new process, like restarts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "base/json.h"
#include "db/db.h"
#include "db/font_store.h"
#include "platform/registration_store.h"
#include "support/files.h"
#include "support/font_env.h"
#include "support/process.h"
#include "support/tiny_font.h"

namespace zelk::test {
namespace {

// Holds a private font environment and an app data folder that outlive the single CLI processes,
// so state passes from one call to the next only through files.
class ActivationCli : public ::testing::Test {
protected:
    std::string add_font(const std::string& family) {
        // Gives 64 characters that differ per call: 63 times 'a' and then "1" for the first font,
        // 63 times 'b' and then "1" for the second.
        std::string id = std::string(63, 'a' + static_cast<char>(count_++)) + "1";
        auto path = env_ / (family + ".ttf");
        EXPECT_TRUE(make_tiny_font(path, family));
        std::filesystem::create_directories(data_);
        // The database and its connection are locals, released on return, before a CLI process
        // opens the same file.
        auto db = db::Db::open(data_ / "zelk.db");
        EXPECT_TRUE(db.ok());
        db::FontRecord r;
        r.id = id;
        r.path = path.string();
        r.family_name = family;
        auto conn = db.value()->conn();
        EXPECT_TRUE(db::upsert_font(*conn, r).ok());
        return id;
    }
    ProcessResult cli(const std::string& name, const Json& args) {
        return run_cli_invoke(data_.string(), name, args.dump(), env_.vars());
    }

    // Must stay above data_, whose initializer uses it.
    FontEnv env_;
    std::filesystem::path data_ = env_ / "appdata";
    int count_ = 0;
};

TEST_F(ActivationCli, EachScopeAsOtherProgramsSeeIt) {
    auto temp = add_font("ZelkCliTemp");
    auto perm = add_font("ZelkCliPerm");
    auto proc = add_font("ZelkCliProc");

    auto r = cli("activate_font", {{"id", temp}, {"scope", "temporary"}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // A command without a result still prints JSON, here null and a line end.
    EXPECT_EQ(r.out, "null\n");
    EXPECT_TRUE(fc_lists_family(env_.vars(), "ZelkCliTemp"));
    r = cli("deactivate_font", {{"id", temp}});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(fc_lists_family(env_.vars(), "ZelkCliTemp"));

    ASSERT_EQ(cli("activate_font", {{"id", perm}, {"scope", "permanent"}}).exit_code, 0);
    r = cli("list_active_fonts", Json::object());
    // The process that activated the font has ended, so this list can only come from what it
    // stored.
    EXPECT_EQ(r.out, Json::array({perm}).dump() + "\n");
    EXPECT_TRUE(fc_lists_family(env_.vars(), "ZelkCliPerm"));
    std::ifstream store(env_ / "config/com.zelk.ombrix/font-registrations.json");
    EXPECT_EQ(Json::parse(std::string(std::istreambuf_iterator<char>(store), {})),
              Json({{"ZelkCliPerm (OpenType)", (env_ / "ZelkCliPerm.ttf").string()}}));
    ASSERT_EQ(cli("deactivate_all_fonts", {{"includePermanent", true}}).exit_code, 0);
    EXPECT_FALSE(fc_lists_family(env_.vars(), "ZelkCliPerm"));

    // The font counts as activated, but process scope ends with the CLI process, so nothing is
    // visible afterwards.
    r = cli("activate_fonts", {{"ids", {proc}}, {"scope", "process"}});
    EXPECT_EQ(r.out, "1\n");
    EXPECT_FALSE(fc_lists_family(env_.vars(), "ZelkCliProc"));

    r = cli("activate_font", {{"id", proc}, {"scope", "everywhere"}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "invalid scope: everywhere\n");
}

// Counts symbolic links only. A folder that does not exist sets the error code and gives 0, which
// lets callers ask before any link was ever made.
std::size_t links_in(const std::filesystem::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        n += it->is_symlink() ? 1 : 0;
    return n;
}

// Removing a font from the catalog unloads it first: with its row gone, nothing could reach its
// link or registration any more. Each call is a new process, so the permanent activations are
// ones of an earlier run, held by no registry.
TEST_F(ActivationCli, RemovingAnActivatedFontLeavesNoLinkNorRegistration) {
    const auto user_links = env_ / "data/fonts/com.zelk.ombrix";
    const auto registrations = env_ / "config/com.zelk.ombrix/font-registrations.json";
    struct Case {
        const char* command;
        const char* family;
        // A function rather than a fixed value, because the ids exist only once the loop has added
        // the two fonts.
        std::function<Json(const std::string& gone, const std::string& kept)> args;
        // False where the command empties the whole catalog, so the second font has to go as well.
        bool kept_stays;
    };
    const Case cases[] = {
        {"delete_font", "ZelkGoneOne", [](auto& gone, auto&) { return Json{{"id", gone}}; }, true},
        {"delete_fonts", "ZelkGoneMany", [](auto& gone, auto&) { return Json{{"ids", {gone}}}; }, true},
        {"keep_duplicate_winner", "ZelkGoneDup",
         [](auto& gone, auto& kept) { return Json{{"keepId", kept}, {"removeIds", {kept, gone}}}; }, true},
        {"clear_library", "ZelkGoneAll", [](auto&, auto&) { return Json::object(); }, false},
    };
    for (const Case& c : cases) {
        // The removed family's name is the start of this one ("ZelkGoneOne", "ZelkGoneOneKept"),
        // so the lookups below hold only if whole names are compared.
        const std::string kept_family = std::string(c.family) + "Kept";
        auto gone = add_font(c.family);
        auto kept = add_font(kept_family);
        for (const auto& id : {gone, kept})
            ASSERT_EQ(cli("activate_font", {{"id", id}, {"scope", "permanent"}}).exit_code, 0) << c.command;
        // Exactly two holds only because the case before ended with an empty link folder.
        ASSERT_EQ(links_in(user_links), 2u);

        auto r = cli(c.command, c.args(gone, kept));
        ASSERT_EQ(r.exit_code, 0) << c.command << ": " << r.err;
        EXPECT_FALSE(fc_lists_family(env_.vars(), c.family)) << c.command;
        EXPECT_EQ(fc_lists_family(env_.vars(), kept_family), c.kept_stays) << c.command;
        auto stored = Json::parse(read_all(registrations));
        if (c.kept_stays) {
            EXPECT_EQ(links_in(user_links), 1u) << c.command;
            EXPECT_EQ(stored, Json({{kept_family + " (OpenType)", (env_ / (kept_family + ".ttf")).string()}}));
            EXPECT_EQ(cli("list_active_fonts", Json::object()).out, Json::array({kept}).dump() + "\n");
            // Only the kept font is still active, so the count is 1. This also clears the folder
            // for the next case.
            EXPECT_EQ(cli("deactivate_all_fonts", {{"includePermanent", true}}).out, "1\n") << c.command;
        } else {
            // The store is still there as an empty JSON object; it is not deleted with its last
            // entry.
            EXPECT_EQ(stored, Json::object()) << c.command;
            EXPECT_EQ(cli("list_active_fonts", Json::object()).out, "[]\n") << c.command;
        }
        EXPECT_EQ(links_in(user_links), 0u) << c.command;
        EXPECT_EQ(Json::parse(read_all(registrations)), Json::object());
    }
}

// A permanent profile apply killed at any point leaves nothing that "deactivate all" cannot
// take away: no link in the user font folder, no registration.
TEST_F(ActivationCli, AKilledPermanentProfileApplyLeavesNothingDeactivateAllMisses) {
    const auto user_links = env_ / "data/fonts/com.zelk.ombrix";
    const auto registrations = env_ / "config/com.zelk.ombrix/font-registrations.json";
    // Many fonts make the apply long enough for some of the kills to land between two of them.
    constexpr int kFonts = 40;
    Json ids = Json::array();
    {
        // The block ends the connection before the first CLI call, and one connection serves all
        // the inserts.
        std::filesystem::create_directories(data_);
        auto db = db::Db::open(data_ / "zelk.db");
        ASSERT_TRUE(db.ok());
        auto conn = db.value()->conn();
        for (int i = 0; i < kFonts; ++i) {
            const std::string family = "ZelkKillProfile" + std::to_string(i);
            ASSERT_TRUE(make_tiny_font(env_ / (family + ".ttf"), family));
            db::FontRecord r;
            // Counting from 1000 keeps the suffix at four digits, 1000 to 1039, so each id has 64
            // characters.
            r.id = std::string(60, 'c') + std::to_string(1000 + i);
            r.path = (env_ / (family + ".ttf")).string();
            r.family_name = family;
            ASSERT_TRUE(db::upsert_font(*conn, r).ok());
            ids.push_back(r.id);
        }
    }
    ASSERT_EQ(cli("save_activation_profile",
                  {{"profile", {{"id", "all"}, {"name", "All"}, {"fontIds", ids}, {"scope", "permanent"}}}})
                  .exit_code,
              0);

    const std::string payload = Json{{"id", "all"}}.dump();
    int killed_midway = 0;
    // The delay grows by 8 ms a round, from 0 to 184 ms.
    for (int round = 0; round < 24; ++round) {
        // Kill points spread from start-up to past the end of the apply.
        const bool killed = run_killed_after({ZELK_CLI_PATH, "--data-dir", data_, "invoke", "apply_activation_profile", payload},
                                             {}, {}, std::chrono::milliseconds(8 * round));
        // Counts only the kills that left at least one link behind, the rounds that really test
        // the clean-up.
        if (killed) killed_midway += links_in(user_links) > 0 ? 1 : 0;

        // A new process has nothing of the killed one's memory, so it must find the leftovers from
        // what is on disk. It also gives the next round a clean start.
        auto r = cli("deactivate_all_fonts", {{"includePermanent", true}});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(links_in(user_links), 0u) << "round " << round;
        std::error_code ec;
        // A kill before the first registration may leave no store at all, which is fine. If there
        // is one, it must parse and be empty.
        if (std::filesystem::exists(registrations, ec)) {
            EXPECT_EQ(Json::parse(read_all(registrations)), Json::object()) << "round " << round;
        }
    }
    // Recorded and not asserted, since how many kills land midway depends on the speed of the
    // machine.
    RecordProperty("killed_with_links_made", killed_midway);
}

}  // namespace
}  // namespace zelk::test
