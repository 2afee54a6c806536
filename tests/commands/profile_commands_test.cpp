/*
 * Drives the profile commands through a dispatcher with a database on disk, a fresh registry and
 * generated font files, and then compares each reply with what it left behind. The profiles are
 * one JSON text under a single setting, which the tests also read and write directly to plant
 * damaged or doubled lists. After an apply, the activation rows, the registry, the platform's
 * registrations and the fontconfig listing have to agree on which fonts are loaded and for how
 * long. A hook counts tray refreshes, so a refused command can be shown to have caused none.
 */
#include "commands/profile_commands.h"

#include <gtest/gtest.h>

#include <fstream>

#include "activation/close.h"
#include "activation/reactivate.h"
#include "activation/registry.h"
#include "commands/activation_commands.h"
#include "db/activation_rows.h"
#include "db/font_store.h"
#include "db/settings.h"
#include "platform/registration_store.h"
#include "support/font_env.h"
#include "support/tiny_font.h"
#include "tray/refresh.h"
#include "support/text_scan.h"

namespace zelk::commands {
namespace {

using Rows = std::map<std::string, std::string>;

class ProfileCommands : public ::testing::Test {
protected:
    // The activation commands are registered too, because the tests load fonts with activate_font
    // before a profile takes over. The hook is set outside the fixture and keeps a pointer to it.
    void SetUp() override {
        state_.db = db::Db::open(env_ / "zelk.db").value();
        state_.registry = std::make_shared<activation::Registry>();
        register_activation_commands(dispatcher_);
        register_profile_commands(dispatcher_);
        tray::set_refresh_hook([this](commands::AppState&) { ++refreshes_; });
    }
    // Clears the hook before the fixture is destroyed; otherwise a later refresh would count into
    // a dead object.
    void TearDown() override { tray::set_refresh_hook({}); }

    // A real font in the catalog whose family is `family`; its id is returned.
    std::string add_font(const std::string& family) {
        // 63 equal letters and a zero make 64 characters, the length of a SHA-256 in hex. The
        // first font gets a's, the second b's, so ids are distinct and sort in the order the fonts
        // were added, for up to 26 fonts.
        std::string id = std::string(63, static_cast<char>('a' + fonts_++)) + "0";
        auto path = env_ / (family + ".ttf");
        EXPECT_TRUE(test::make_tiny_font(path, family));
        db::FontRecord r;
        r.id = id;
        r.path = path.string();
        r.sha256 = id;
        r.family_name = family;
        auto conn = state_.db->conn();
        EXPECT_TRUE(db::upsert_font(*conn, r).ok());
        return id;
    }
    Reply call(const std::string& name, const Json& args) { return dispatcher_.invoke(name, args, state_); }
    // A failed call is reported with its arguments and gives a null Json, so the missing reply is
    // never parsed.
    Json ok(const std::string& name, const Json& args = Json::object()) {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << " " << args.dump() << ": " << r.error_text;
        return r.ok ? Json::parse(r.json) : Json();
    }
    std::string fails(const std::string& name, const Json& args) {
        auto r = call(name, args);
        EXPECT_FALSE(r.ok) << name << " answered " << r.json;
        return r.error_text;
    }
    // Gives the raw text, so tests can compare it byte for byte, and nullopt when there is no row,
    // which is a different state from a stored "[]".
    std::optional<std::string> stored() {
        auto conn = state_.db->conn();
        return db::get_setting(*conn, "activation-profiles").value();
    }
    void store(const std::string& value) {
        auto conn = state_.db->conn();
        ASSERT_TRUE(db::set_setting(*conn, "activation-profiles", value).ok());
    }
    // A map from font id to scope compares equal whatever order the rows are loaded in. The loaded
    // result has a name of its own so that it outlives the loop over its value.
    Rows rows() {
        auto conn = state_.db->conn();
        Rows out;
        auto loaded = db::load_activation_rows(*conn);
        for (auto& row : loaded.value()) out[row.font_id] = row.scope;
        return out;
    }
    // A store file that does not exist counts as no registrations.
    Json registrations() {
        std::ifstream in(platform::registration_store_path());
        return in ? Json::parse(in) : Json::object();
    }
    // Asks fontconfig under the test's environment, so it shows what another program would find
    // and not what the registry believes.
    bool others_see(const std::string& family) { return test::fc_lists_family(env_.vars(), family); }
    static Json profile(const std::string& id, const std::string& name, const std::vector<std::string>& fonts,
                        const std::string& scope) {
        return {{"id", id}, {"name", name}, {"fontIds", fonts}, {"scope", scope}};
    }

    test::FontEnv env_;
    commands::AppState state_;
    Dispatcher dispatcher_;
    int refreshes_ = 0;
    int fonts_ = 0;
};

TEST_F(ProfileCommands, ListingNeverFailsOnTheStoredValue) {
    // The null case has to come first: it writes nothing, and once a later case has stored a value
    // the row stays. The others are no JSON, a profile without fontIds, text after a complete
    // list, and an object in place of a list. One bad profile empties the whole listing.
    const char* cases[] = {nullptr, "garbage", R"([{"id":"a","name":"A"}])", "[] trailing", R"({"id":"a"})"};
    for (const char* value : cases) {
        if (value) store(value);
        EXPECT_EQ(ok("list_activation_profiles"), Json::array()) << (value ? value : "no row");
    }
}

TEST_F(ProfileCommands, SaveAssignsIdsAndReplacesInPlace) {
    // No scope is given, and the reply fills in "temporary". The empty id asks for a new one.
    Json saved = ok("save_activation_profile", {{"profile", {{"id", ""}, {"name", "Work"}, {"fontIds", Json::array()}}}});
    const auto id = saved["id"].get<std::string>();
    // 21 characters are the 8 of "profile-" and 13 digits, the width of a present-day time in
    // milliseconds.
    EXPECT_TRUE(id.size() == 21 && id.starts_with("profile-") && test::all_digits(id.substr(8))) << saved;
    EXPECT_EQ(saved, profile(saved["id"].get<std::string>(), "Work", {}, "temporary"));
    EXPECT_EQ(stored(), "[" + saved.dump() + "]");

    ok("save_activation_profile", {{"profile", profile("b", "B", {"x"}, "process")}});
    // A profile may also come as an array in field order: id, name, fontIds. The scope left off at
    // the end gets the same default as in the object form.
    ok("save_activation_profile", {{"profile", Json::array({"c", "C", {"y"}})}});
    // Saving a known id changes the entry where it stands, so B2 stays second in the list below
    // instead of moving behind C.
    ok("save_activation_profile", {{"profile", profile("b", "B2", {}, "permanent")}});
    EXPECT_EQ(ok("list_activation_profiles"),
              Json::array({saved, profile("b", "B2", {}, "permanent"), profile("c", "C", {"y"}, "temporary")}));

    // Saved in the same millisecond, two new profiles still get ids of their own.
    Json again = ok("save_activation_profile", {{"profile", profile("", "Again", {}, "temporary")}});
    Json third = ok("save_activation_profile", {{"profile", profile("", "Third", {}, "temporary")}});
    EXPECT_NE(again["id"], third["id"]);
    EXPECT_EQ(ok("list_activation_profiles").size(), 5u);
}

TEST_F(ProfileCommands, DeleteRemovesEveryProfileOfTheId) {
    // Written straight to the setting, because saving replaces an entry of the same id and so
    // could not build a list with "a" in it twice.
    store("[" + profile("a", "1", {}, "x").dump() + "," + profile("b", "2", {}, "x").dump() + "," +
          profile("a", "3", {}, "x").dump() + "]");
    EXPECT_EQ(ok("delete_activation_profile", {{"id", "a"}}), Json(nullptr));
    EXPECT_EQ(stored(), "[" + profile("b", "2", {}, "x").dump() + "]");
    // Deleting an id that is not there succeeds and leaves the text as it was.
    EXPECT_EQ(ok("delete_activation_profile", {{"id", "none"}}), Json(nullptr));
    EXPECT_EQ(stored(), "[" + profile("b", "2", {}, "x").dump() + "]");
    EXPECT_EQ(ok("delete_activation_profile", {{"id", "b"}}), Json(nullptr));
    // The last delete leaves an empty list in the row; the row itself stays.
    EXPECT_EQ(stored(), "[]");
}

TEST_F(ProfileCommands, UnreadableStoredListIsNeverOverwritten) {
    // The profile object closes at column 44 and a space follows, so the parser stops at the
    // control character in column 46, the position the refusal names.
    const std::string garbage = "[{\"id\":\"kept\",\"name\":\"mine\",\"fontIds\":[\"x\"]} \x01";
    store(garbage);
    const std::string refusal = "stored activation profiles are unreadable: expected `,` or `]` at line 1 column 46";
    // Listing treats such text as empty, but saving on top of that empty list would wipe out
    // profiles that might still be recovered by hand. Both writing commands must therefore refuse
    // before they touch the row.
    EXPECT_EQ(fails("save_activation_profile", {{"profile", profile("", "New", {}, "temporary")}}), refusal);
    EXPECT_EQ(fails("delete_activation_profile", {{"id", "kept"}}), refusal);
    EXPECT_EQ(stored(), garbage);
}

TEST_F(ProfileCommands, ArgumentsAreReadStrictly) {
    struct Case {
        Json args;
        const char* error;
    };
    // The columns count within the profile value alone, written without spaces:
    // {"id":"a","fontIds":[]} ends at column 23, ["a","N"] at 9 and "a" with its quotes at 3. A
    // missing argument has no position to report.
    const Case cases[] = {
        {{{"profile", {{"id", "a"}, {"fontIds", Json::array()}}}},
         "invalid args `profile` for command `save_activation_profile`: missing field `name` at line 1 column 23"},
        {{{"profile", Json::array({"a", "N"})}},
         "invalid args `profile` for command `save_activation_profile`: invalid length 2, expected struct "
         "ActivationProfile with 4 elements at line 1 column 9"},
        {{{"profile", "a"}},
         "invalid args `profile` for command `save_activation_profile`: invalid type: string \"a\", expected struct "
         "ActivationProfile at line 1 column 3"},
        {Json::object(),
         "invalid args `profile` for command `save_activation_profile`: command save_activation_profile missing "
         "required key profile"},
    };
    for (const auto& c : cases) EXPECT_EQ(fails("save_activation_profile", c.args), c.error) << c.args.dump();
    // Still no row at all, so none of the refused saves wrote even an empty list.
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(fails("apply_activation_profile", {{"id", "missing"}}), "profile missing not found");
    EXPECT_EQ(refreshes_, 0);
}

TEST_F(ProfileCommands, ApplyKeepsPermanentFontsUnlessThePermanentProfileAsks) {
    auto temp = add_font("ZelkProfTemp");
    auto perm = add_font("ZelkProfPerm");
    auto listed = add_font("ZelkProfListed");
    ok("activate_font", {{"id", temp}, {"scope", "temporary"}});
    ok("activate_font", {{"id", perm}, {"scope", "permanent"}});
    // The two profiles list the same font and differ in the case of the scope. The id that is not
    // in the catalog is passed over without an error and is not counted, hence the 1 below.
    store("[" + profile("cap", "Cap", {listed, "not-in-catalog"}, "Permanent").dump() + "," +
          profile("perm", "Perm", {listed}, "permanent").dump() + "]");

    // A scope that is no scope applies as temporary, and only this run's temporary font goes.
    EXPECT_EQ(ok("apply_activation_profile", {{"id", "cap"}}), Json(1));
    EXPECT_FALSE(others_see("ZelkProfTemp"));
    EXPECT_TRUE(others_see("ZelkProfPerm"));
    EXPECT_TRUE(others_see("ZelkProfListed"));
    EXPECT_EQ(rows(), (Rows{{perm, "permanent"}, {listed, "temporary"}}));

    // With the exact scope "permanent" the profile replaces permanent fonts as well: the unlisted
    // one goes, and the listed one moves from temporary to permanent.
    EXPECT_EQ(ok("apply_activation_profile", {{"id", "perm"}}), Json(1));
    EXPECT_FALSE(others_see("ZelkProfPerm"));
    EXPECT_TRUE(others_see("ZelkProfListed"));
    EXPECT_EQ(rows(), (Rows{{listed, "permanent"}}));
    // The registration of the dropped font must be gone too, or it would come back at the next
    // start.
    EXPECT_EQ(registrations(), Json({{"ZelkProfListed (OpenType)", (env_ / "ZelkProfListed.ttf").string()}}));
    EXPECT_EQ(state_.registry->active_ids(), std::vector<std::string>{listed});
    // Two activations and two applies, one refresh each.
    EXPECT_EQ(refreshes_, 4);
}

TEST_F(ProfileCommands, ApplyReplacesAPermanentLoadOfAListedFont) {
    auto id = add_font("ZelkProfBoth");
    ok("activate_font", {{"id", id}, {"scope", "permanent"}});
    store("[" + profile("t", "T", {id}, "temporary").dump() + "]");
    // The listed font is already loaded permanently. The apply has to undo that load and its
    // registration before loading it again, or the font would be held twice under two scopes.
    EXPECT_EQ(ok("apply_activation_profile", {{"id", "t"}}), Json(1));
    EXPECT_EQ(rows(), (Rows{{id, "temporary"}}));
    EXPECT_EQ(registrations(), Json::object());
    // One deactivation now takes the font away for good.
    ok("deactivate_font", {{"id", id}});
    EXPECT_FALSE(others_see("ZelkProfBoth"));
}

TEST_F(ProfileCommands, ApplyCountsEachListedLoad) {
    auto a = add_font("ZelkProfTwice");
    auto p = add_font("ZelkProfProc");
    store("[" + profile("twice", "", {a, a}, "temporary").dump() + "," + profile("proc", "", {p}, "process").dump() +
          "]");
    // The number returned is of loads, not of fonts: listing the same id twice gives 2, while the
    // registry names the font once.
    EXPECT_EQ(ok("apply_activation_profile", {{"id", "twice"}}), Json(2));
    EXPECT_EQ(state_.registry->active_ids(), std::vector<std::string>{a});
    EXPECT_TRUE(others_see("ZelkProfTwice"));

    // Applying the next profile has to undo both loads of the font listed twice; undoing one would
    // leave it visible.
    EXPECT_EQ(ok("apply_activation_profile", {{"id", "proc"}}), Json(1));
    EXPECT_FALSE(others_see("ZelkProfTwice"));
    // Process scope leaves no activation row, so the font shows up just in the list of active
    // fonts.
    EXPECT_EQ(rows(), Rows{});
    EXPECT_EQ(ok("list_active_fonts"), Json::array({p}));
}

TEST_F(ProfileCommands, FailedRecordingStopsWithTheDatabaseError) {
    auto a = add_font("ZelkProfRecA");
    auto b = add_font("ZelkProfRecB");
    store("[" + profile("p", "", {a, b}, "temporary").dump() + "]");
    {
        // The block gives the connection back before the command needs it. Two fonts are listed so
        // that a load made before the failure would show.
        auto conn = state_.db->conn();
        ASSERT_TRUE(conn->exec("DROP TABLE activation_state").ok());
    }
    // Rows are written before any link, so a failure there loads nothing at all.
    EXPECT_EQ(fails("apply_activation_profile", {{"id", "p"}}), "database error: no such table: activation_state");
    EXPECT_EQ(state_.registry->active_ids(), std::vector<std::string>{});
    EXPECT_FALSE(others_see("ZelkProfRecA"));
    EXPECT_FALSE(others_see("ZelkProfRecB"));
    EXPECT_EQ(refreshes_, 0);
}

}  // namespace
}  // namespace zelk::commands
