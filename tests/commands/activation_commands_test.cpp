/*
 * Runs the activation, collection, duplicate and library commands through a dispatcher inside the
 * test process, against a real database, real font files and a private font environment. Each test
 * compares up to four places that must agree: the registry of fonts this run has loaded, the
 * activation rows in the database, the stored permanent registrations, and what fontconfig lists
 * here and for other programs. A restart is played by closing the old registry and building a new
 * one from the rows. The tray hook is replaced by a counter, which shows which commands refresh
 * the tray.
 */
#include "commands/activation_commands.h"
#include "commands/collection_commands.h"
#include "commands/duplicate_commands.h"
#include "commands/library_commands.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <fstream>

#include "activation/close.h"
#include "activation/reactivate.h"
#include "activation/registry.h"
#include "base/json.h"
#include "db/activation_rows.h"
#include "db/db.h"
#include "db/font_store.h"
#include "platform/linked_fonts.h"
#include "platform/registration_store.h"
#include "support/font_env.h"
#include "support/tiny_font.h"
#include "tray/refresh.h"

namespace zelk::commands {
namespace {

using activation::ActivationScope;

// Shared ground for the command tests; the derived fixtures further down add more commands to the
// same dispatcher and state.
class ActivationCommands : public ::testing::Test {
protected:
    void SetUp() override {
        auto db = db::Db::open(env_ / "zelk.db");
        ASSERT_TRUE(db.ok()) << db.error().display();
        state_.db = db.value();
        state_.registry = std::make_shared<activation::Registry>();
        register_activation_commands(dispatcher_);
        // The hook holds a pointer to this fixture and is set globally, so TearDown has to clear
        // it before the fixture is destroyed.
        tray::set_refresh_hook([this](commands::AppState&) { ++refreshes_; });
    }
    void TearDown() override { tray::set_refresh_hook({}); }

    // A real font file in the catalog; the id looks like a catalog id.
    std::string add_font(const std::string& family, const std::string& style = "Regular") {
        // The letter moves on with each font, so ids are unique within a test: 63 times 'a' and
        // "0", then 63 times 'b' and "0".
        std::string id = std::string(63, 'a' + static_cast<char>(fonts_++)) + "0";
        auto path = env_ / (family + ".ttf");
        EXPECT_TRUE(test::make_tiny_font(path, family, style));
        add_record(id, path.string(), family, style);
        return id;
    }
    // Writes only the catalog record, so a test can point it at a missing or broken file. It
    // returns void because ASSERT needs that, and a failed ASSERT leaves only this helper, not the
    // test.
    void add_record(const std::string& id, const std::string& path, const std::string& family,
                    const std::string& style) {
        db::FontRecord r;
        r.id = id;
        r.path = path;
        r.sha256 = id.substr(0, 64);
        r.family_name = family;
        r.subfamily_name = style;
        auto conn = state_.db->conn();
        ASSERT_TRUE(db::upsert_font(*conn, r).ok());
    }
    Reply call(const std::string& name, const Json& args) { return dispatcher_.invoke(name, args, state_); }
    // A failed command is reported here and comes back as null. That equals the result of a
    // command with nothing to return, so the check inside is what tells them apart.
    Json ok(const std::string& name, const Json& args) {
        auto r = call(name, args);
        EXPECT_TRUE(r.ok) << name << ": " << r.error_text;
        return r.ok ? Json::parse(r.json) : Json();
    }
    // Keyed by font id, so comparisons do not depend on the order of the table.
    std::map<std::string, std::string> rows() {
        auto conn = state_.db->conn();
        std::map<std::string, std::string> out;
        auto loaded = db::load_activation_rows(*conn);
        EXPECT_TRUE(loaded.ok());
        if (loaded.ok()) {
            for (auto& row : loaded.value()) out[row.font_id] = row.scope;
        }
        return out;
    }
    // Asks with the test's environment and not through this process's own fontconfig state, so
    // fonts of process scope do not show up.
    bool others_see(const std::string& family) { return test::fc_lists_family(env_.vars(), family); }
    // Simulates quitting and starting the app again.
    void restart() {
        // The old registry has to unload its fonts before the new one takes its place; otherwise
        // the links of both runs would mix.
        activation::deactivate_on_close_requested(state_.registry.get());
        state_.registry = activation::reactivate_temporary(*state_.db);
    }

    // Declared first and so destroyed last: the state below keeps a database open in its folder.
    test::FontEnv env_;
    commands::AppState state_;
    Dispatcher dispatcher_;
    int refreshes_ = 0;
    int fonts_ = 0;
};

// The counterpart of others_see: lists the fonts known to the fontconfig configuration of this
// very process.
bool own_fontconfig_sees(const std::string& family) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, nullptr);
    // A null configuration means the current one. The returned set belongs to the caller, as do
    // the pattern and the object set, so all three are destroyed below.
    FcFontSet* set = FcFontList(nullptr, p, os);
    bool seen = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(p);
    return seen;
}

TEST_F(ActivationCommands, TemporaryIsListedByOtherProgramsUntilDeactivated) {
    auto id = add_font("ZelkCmdTemp");
    EXPECT_EQ(ok("activate_font", {{"id", id}, {"scope", "temporary"}}), Json(nullptr));
    EXPECT_TRUE(others_see("ZelkCmdTemp"));
    EXPECT_EQ(rows(), (std::map<std::string, std::string>{{id, "temporary"}}));
    EXPECT_EQ(ok("is_font_active", {{"id", id}}), Json(true));
    EXPECT_EQ(ok("list_active_fonts", Json::object()), Json::array({id}));

    EXPECT_EQ(ok("deactivate_font", {{"id", id}}), Json(nullptr));
    EXPECT_FALSE(others_see("ZelkCmdTemp"));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(ok("is_font_active", {{"id", id}}), Json(false));
    // One refresh for the activation and one for the deactivation; the queries in between add
    // none.
    EXPECT_EQ(refreshes_, 2);
}

TEST_F(ActivationCommands, PermanentSurvivesARestartAndIsReallyRemovedLater) {
    auto id = add_font("ZelkCmdPerm");
    ok("activate_font", {{"id", id}, {"scope", "permanent"}});
    restart();
    // The new registry does not take over permanent fonts, so the "active" answer below must come
    // from elsewhere than the registry.
    EXPECT_FALSE(state_.registry->contains(id));
    EXPECT_TRUE(others_see("ZelkCmdPerm"));
    EXPECT_EQ(ok("is_font_active", {{"id", id}}), Json(true));
    std::ifstream in(platform::registration_store_path());
    auto store = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(store, Json({{"ZelkCmdPerm (OpenType)", (env_ / "ZelkCmdPerm.ttf").string()}}));

    // Activated in an earlier run: deactivating unregisters and unloads it, then drops the row.
    ok("deactivate_font", {{"id", id}});
    EXPECT_FALSE(others_see("ZelkCmdPerm"));
    EXPECT_TRUE(rows().empty());
    // A second stream, since the first one has already been read to its end.
    std::ifstream again(platform::registration_store_path());
    EXPECT_EQ(Json::parse(std::string(std::istreambuf_iterator<char>(again), {})), Json::object());
}

TEST_F(ActivationCommands, ProcessScopeIsSeenHereOnlyAndWritesNoRow) {
    auto a = add_font("ZelkCmdProcA");
    auto b = add_font("ZelkCmdProcB");
    EXPECT_EQ(ok("activate_fonts", {{"ids", {a, b}}, {"scope", "process"}}), Json(2));
    EXPECT_TRUE(own_fontconfig_sees("ZelkCmdProcA"));
    EXPECT_FALSE(others_see("ZelkCmdProcA"));
    // Without a row, a later start has nothing to bring back.
    EXPECT_TRUE(rows().empty());
    auto listed = ok("list_active_fonts", Json::object());
    // Only the number is compared, so the order of the two ids is left open.
    EXPECT_EQ(listed.size(), 2u);
    EXPECT_EQ(ok("deactivate_fonts", {{"ids", {a}}}), Json(1));
    EXPECT_FALSE(own_fontconfig_sees("ZelkCmdProcA"));
    EXPECT_TRUE(own_fontconfig_sees("ZelkCmdProcB"));
}

TEST_F(ActivationCommands, SingleActivationFailures) {
    auto id = add_font("ZelkCmdErr");
    struct Case {
        Json args;
        std::string text;
    };
    // The first case has both a wrong id and a wrong scope and expects the id error, so the font
    // is looked up before the scope is read. The second shows that scope names are case-sensitive.
    const Case cases[] = {
        {{{"id", "nope"}, {"scope", "Temporary"}}, "font not found: nope"},
        {{{"id", id}, {"scope", "Temporary"}}, "invalid scope: Temporary"},
        {{{"id", id}},
         "invalid args `scope` for command `activate_font`: command activate_font missing required key scope"},
    };
    for (const auto& c : cases) {
        auto r = call("activate_font", c.args);
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error_text, c.text);
    }
    // A record whose file was never written: the lookup succeeds and the load then fails.
    add_record(std::string(64, 'f'), (env_ / "missing.ttf").string(), "Gone", "");
    auto r = call("activate_font", {{"id", std::string(64, 'f')}, {"scope", "temporary"}});
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.error_text, "font file is missing: " + (env_ / "missing.ttf").string());
    // No failure above may leave a trace, be it a loaded font, a row or a tray refresh.
    EXPECT_TRUE(state_.registry->active_ids().empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(refreshes_, 0);
}

TEST_F(ActivationCommands, BatchCountsWhatLoadedAndSkipsTheRest) {
    auto good = add_font("ZelkCmdBatch");
    std::string broken(64, 'b');
    add_record(broken, (env_ / "broken.ttf").string(), "Broken", "");
    { std::ofstream(env_ / "broken.ttf") << "not a font"; }
    // The broken file fails to load and "unknown" has no record. Both are passed over without an
    // error, so the count is 1.
    EXPECT_EQ(ok("activate_fonts", {{"ids", {good, broken, "unknown"}}, {"scope", "temporary"}}), Json(1));
    EXPECT_EQ(rows(), (std::map<std::string, std::string>{{good, "temporary"}}));
    EXPECT_TRUE(others_see("ZelkCmdBatch"));

    EXPECT_EQ(ok("activate_fonts", {{"ids", Json::array()}, {"scope", "temporary"}}), Json(0));
    // The empty batch refreshed the tray too, which makes two.
    EXPECT_EQ(refreshes_, 2);
    // A wrong scope fails the batch as a whole, unlike a wrong id.
    auto bad = call("activate_fonts", {{"ids", {good}}, {"scope", "nope"}});
    EXPECT_EQ(bad.error_text, "invalid scope: nope");
}

TEST_F(ActivationCommands, FailedBatchRecordingKeepsTheLoadsAndSkipsTheTray) {
    auto id = add_font("ZelkCmdRec");
    {
        auto conn = state_.db->conn();
        // With the table gone, loading still works and only the recording step fails.
        ASSERT_TRUE(conn->exec("DROP TABLE activation_state").ok());
    }
    auto r = call("activate_fonts", {{"ids", {id}}, {"scope", "temporary"}});
    ASSERT_FALSE(r.ok);
    // A search that finds the text at position 0 is a test for the prefix; the rest of the message
    // is the database's own.
    EXPECT_EQ(r.error_text.rfind("database error: ", 0), 0u) << r.error_text;
    // The load is not undone, so the registry still knows the font and can unload it later.
    EXPECT_TRUE(state_.registry->contains(id));
    EXPECT_EQ(refreshes_, 0);
}

TEST_F(ActivationCommands, DeactivateFontsCountsUnloadsAndDropsEveryRow) {
    auto a = add_font("ZelkCmdDa");
    auto b = add_font("ZelkCmdDb");
    ok("activate_fonts", {{"ids", {a, b}}, {"scope", "temporary"}});
    // Something that is not our link where b's link was: its unload fails.
    auto link = platform::font_link_folder(platform::FontLinkFolder::Login) /
                platform::font_link_name(b, env_ / "ZelkCmdDb.ttf");
    std::filesystem::remove(link);
    std::filesystem::create_directory(link);
    // Only the first font counts: the second fails to unload and the third was never loaded.
    EXPECT_EQ(ok("deactivate_fonts", {{"ids", {a, b, "never-active"}}}), Json(1));
    // The second font's row goes although its unload failed, so a later start will not try it
    // again.
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(state_.registry->active_ids().empty());
    // Deactivating a font that is not active is a success, not an error.
    EXPECT_EQ(ok("deactivate_font", {{"id", "never-active"}}), Json(nullptr));
}

TEST_F(ActivationCommands, DeactivateAllKeepsPermanentUnlessAsked) {
    auto t = add_font("ZelkAllTemp");
    auto p = add_font("ZelkAllPerm");
    auto earlier = add_font("ZelkAllEarlier");
    ok("activate_font", {{"id", earlier}, {"scope", "permanent"}});
    restart();  // `earlier` is now a permanent activation of an earlier run
    ok("activate_font", {{"id", t}, {"scope", "temporary"}});
    ok("activate_font", {{"id", p}, {"scope", "permanent"}});

    // Null counts as "not asked", so just the temporary font is unloaded.
    EXPECT_EQ(ok("deactivate_all_fonts", {{"includePermanent", nullptr}}), Json(1));
    EXPECT_FALSE(others_see("ZelkAllTemp"));
    EXPECT_TRUE(others_see("ZelkAllPerm"));
    EXPECT_TRUE(state_.registry->contains(p));
    EXPECT_EQ(rows(), (std::map<std::string, std::string>{{p, "permanent"}, {earlier, "permanent"}}));

    // One of the two is in the registry; the other is known only by its row from the earlier run.
    // Both count.
    EXPECT_EQ(ok("deactivate_all_fonts", {{"includePermanent", true}}), Json(2));
    EXPECT_FALSE(others_see("ZelkAllPerm"));
    EXPECT_FALSE(others_see("ZelkAllEarlier"));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(state_.registry->active_ids().empty());

    // A string is refused and not read as true.
    auto r = call("deactivate_all_fonts", {{"includePermanent", "yes"}});
    EXPECT_FALSE(r.ok);
}

TEST_F(ActivationCommands, ActiveSetListsLoadedFirstAndLabelsEachId) {
    auto loaded = add_font("ZelkSet", "Bold");
    auto plain = add_font("ZelkPlain", "");
    {
        auto conn = state_.db->conn();
        // Rows are written directly, without loading anything, so they stand for activations the
        // registry does not hold.
        ASSERT_TRUE(db::record_activation(*conn, "gone-from-catalog", "temporary").ok());
        ASSERT_TRUE(db::record_activation(*conn, plain, "permanent").ok());
        ASSERT_TRUE(db::record_activation(*conn, loaded, "temporary").ok());
    }
    // Puts this font in the registry as well, while its row from above still exists.
    ok("activate_font", {{"id", loaded}, {"scope", "process"}});
    // The loaded font comes first although its row was written last, and it appears once despite
    // being in both places. The others follow in the order they were recorded.
    EXPECT_EQ(ok("list_active_fonts", Json::object()), Json::array({loaded, "gone-from-catalog", plain}));
    // A label is family and style, the family alone when the style is empty, and the id itself
    // when the catalog has no record.
    EXPECT_EQ(ok("list_active_font_details", Json::object()),
              Json::parse(R"([{"id":")" + loaded + R"(","label":"ZelkSet · Bold"},)" +
                          R"({"id":"gone-from-catalog","label":"gone-from-catalog"},)" + R"({"id":")" + plain +
                          R"(","label":"ZelkPlain"}])"));
}

TEST_F(ActivationCommands, ReactivatingReplacesTheEntryAndOneDeactivationUnloads) {
    auto id = add_font("ZelkTwice");
    ok("activate_font", {{"id", id}, {"scope", "temporary"}});
    ok("activate_font", {{"id", id}, {"scope", "temporary"}});
    EXPECT_EQ(state_.registry->active_ids().size(), 1u);
    // Activations are not counted up: one call undoes both.
    ok("deactivate_font", {{"id", id}});
    EXPECT_FALSE(others_see("ZelkTwice"));

    // Moving to another scope leaves nothing of the earlier one behind.
    ok("activate_font", {{"id", id}, {"scope", "permanent"}});
    // Going from permanent to temporary must also take back the stored registration, which the
    // empty store at the end confirms.
    ok("activate_font", {{"id", id}, {"scope", "temporary"}});
    ok("deactivate_font", {{"id", id}});
    EXPECT_FALSE(others_see("ZelkTwice"));
    std::ifstream in(platform::registration_store_path());
    EXPECT_EQ(Json::parse(std::string(std::istreambuf_iterator<char>(in), {})), Json::object());
}

TEST_F(ActivationCommands, CloseUnloadsAndTheNextStartBringsTemporaryBack) {
    auto t = add_font("ZelkRunTemp");
    auto p = add_font("ZelkRunProc");
    ok("activate_font", {{"id", t}, {"scope", "temporary"}});
    ok("activate_font", {{"id", p}, {"scope", "process"}});

    activation::deactivate_on_close_requested(state_.registry.get());
    EXPECT_FALSE(others_see("ZelkRunTemp"));
    EXPECT_FALSE(own_fontconfig_sees("ZelkRunProc"));
    // Closing unloads the font but keeps its row; that row is what the next start works from.
    EXPECT_EQ(rows(), (std::map<std::string, std::string>{{t, "temporary"}}));

    state_.registry = activation::reactivate_temporary(*state_.db);
    EXPECT_EQ(state_.registry->active_ids(), std::vector<std::string>{t});
    EXPECT_TRUE(others_see("ZelkRunTemp"));
    EXPECT_FALSE(own_fontconfig_sees("ZelkRunProc"));
}

TEST_F(ActivationCommands, StartUpLeavesOtherRowsAlone) {
    auto perm = add_font("ZelkStartPerm");
    // The file for this record is never written, so the load at start-up must fail.
    std::string broken(64, 'c');
    add_record(broken, (env_ / "broken.ttf").string(), "Broken", "");
    // The connection is released when the lambda returns, before rows() asks for one of its own.
    auto conn_rows = [&] {
        auto conn = state_.db->conn();
        EXPECT_TRUE(db::record_activation(*conn, perm, "permanent").ok());
        EXPECT_TRUE(db::record_activation(*conn, "not-in-catalog", "temporary").ok());
        EXPECT_TRUE(db::record_activation(*conn, broken, "temporary").ok());
    };
    conn_rows();
    auto before = rows();
    auto registry = activation::reactivate_temporary(*state_.db);
    // Nothing loads, for three different reasons: a permanent row is not start-up's concern, one
    // id has no record, and one file is missing.
    EXPECT_TRUE(registry->active_ids().empty());
    // Rows that could not be loaded stay, so a font whose file returns can still come back later.
    EXPECT_EQ(rows(), before);
    EXPECT_FALSE(others_see("ZelkStartPerm"));
}

// Commands that take fonts out of the catalog unload this run's activations of them too.
class CatalogRemoval : public ActivationCommands {
protected:
    void SetUp() override {
        // The base set-up opens the database and creates the registry that the added commands work
        // on.
        ActivationCommands::SetUp();
        register_library_commands(dispatcher_);
        register_duplicate_commands(dispatcher_);
    }
};

TEST_F(CatalogRemoval, KeepingADuplicateUnloadsTheDroppedOnesOnly) {
    auto kept = add_font("ZelkDupKept");
    auto temp = add_font("ZelkDupTemp");
    auto proc = add_font("ZelkDupProc");
    ok("activate_fonts", {{"ids", {kept, temp}}, {"scope", "temporary"}});
    ok("activate_font", {{"id", proc}, {"scope", "process"}});

    // The kept font is also in the remove list and must be left out, so two are removed and not
    // three.
    EXPECT_EQ(ok("keep_duplicate_winner", {{"keepId", kept}, {"removeIds", {temp, proc, kept}}}), Json(2));
    EXPECT_FALSE(others_see("ZelkDupTemp"));
    EXPECT_FALSE(own_fontconfig_sees("ZelkDupProc"));
    EXPECT_TRUE(others_see("ZelkDupKept"));
    EXPECT_EQ(state_.registry->active_ids(), std::vector<std::string>{kept});
    EXPECT_EQ(rows(), (std::map<std::string, std::string>{{kept, "temporary"}}));
    // A later start has nothing of the dropped fonts to bring back.
    restart();
    EXPECT_EQ(ok("list_active_fonts", Json::object()), Json::array({kept}));
}

TEST_F(CatalogRemoval, ClearingTheLibraryUnloadsEveryActiveFont) {
    auto temp = add_font("ZelkClearTemp");
    auto perm = add_font("ZelkClearPerm");
    auto proc = add_font("ZelkClearProc");
    ok("activate_font", {{"id", temp}, {"scope", "temporary"}});
    ok("activate_font", {{"id", perm}, {"scope", "permanent"}});
    restart();  // `perm` is now a permanent activation of an earlier run
    ok("activate_font", {{"id", proc}, {"scope", "process"}});
    {
        auto conn = state_.db->conn();
        // A row without a catalog record, which clearing has to drop too, though it matches no
        // font.
        ASSERT_TRUE(db::record_activation(*conn, "not-in-catalog", "temporary").ok());
    }
    // The activations above have already moved the counter, so only the difference is compared.
    auto refreshes = refreshes_;

    EXPECT_EQ(ok("clear_library", Json::object()), Json(nullptr));
    EXPECT_FALSE(others_see("ZelkClearTemp"));
    EXPECT_FALSE(others_see("ZelkClearPerm"));
    EXPECT_FALSE(own_fontconfig_sees("ZelkClearProc"));
    EXPECT_TRUE(state_.registry->active_ids().empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(ok("list_active_fonts", Json::object()), Json::array());
    // One refresh for the whole command, not one for each font unloaded.
    EXPECT_EQ(refreshes_, refreshes + 1);
    std::ifstream in(platform::registration_store_path());
    EXPECT_EQ(Json::parse(std::string(std::istreambuf_iterator<char>(in), {})), Json::object());
}

// activate_collection lives with the collection commands; it shares the loading steps above.
class CollectionActivation : public ActivationCommands {
protected:
    void SetUp() override {
        ActivationCommands::SetUp();
        register_collection_commands(dispatcher_);
    }
    // Returns the new collection's id as JSON. Without a rule the key is left out altogether
    // instead of being sent as null.
    Json create(const std::string& type, const std::optional<std::string>& rule = std::nullopt) {
        Json args{{"name", "c"}, {"collectionType", type}};
        if (rule) args["ruleJson"] = *rule;
        return ok("create_collection", args);
    }
};

TEST_F(CollectionActivation, StaticCollectionActivatesItsMembersInTheCatalog) {
    auto a = add_font("ZelkCollA");
    auto b = add_font("ZelkCollB");
    add_font("ZelkCollOut");
    auto id = create("static");
    // A member id that is not in the catalog is accepted here; the activation below leaves it out
    // of its count.
    ok("add_fonts_to_collection", {{"collectionId", id}, {"fontIds", {a, b, "gone-from-catalog"}}});

    EXPECT_EQ(ok("activate_collection", {{"collectionId", id}, {"scope", "temporary"}}), Json(2));
    EXPECT_TRUE(others_see("ZelkCollA"));
    EXPECT_TRUE(others_see("ZelkCollB"));
    EXPECT_FALSE(others_see("ZelkCollOut"));
    EXPECT_EQ(rows(), (std::map<std::string, std::string>{{a, "temporary"}, {b, "temporary"}}));
    // Creating and filling the collection add no refresh; only the activation does.
    EXPECT_EQ(refreshes_, 1);
}

TEST_F(CollectionActivation, SmartCollectionActivatesWhatItsRuleSelects) {
    auto a = add_font("ZelkRuleA");
    auto b = add_font("ZelkRuleB");
    auto other = add_font("ZelkOther");
    // The lower-case value must match "ZelkRuleA" and "ZelkRuleB", so "contains" ignores case.
    auto id = create("smart", R"({"rules":[{"field":"familyName","op":"contains","value":"zelkrule"}]})");
    EXPECT_EQ(ok("activate_collection", {{"collectionId", id}, {"scope", "process"}}), Json(2));
    EXPECT_TRUE(state_.registry->contains(a));
    EXPECT_TRUE(state_.registry->contains(b));
    EXPECT_FALSE(state_.registry->contains(other));
    EXPECT_TRUE(rows().empty());

    // A smart collection without a rule selects nothing, not the whole catalog. It is no error,
    // and the tray is still refreshed.
    EXPECT_EQ(ok("activate_collection", {{"collectionId", create("smart")}, {"scope", "temporary"}}), Json(0));
    EXPECT_EQ(refreshes_, 2);
}

TEST_F(CollectionActivation, OtherTypesActivateAsStaticOnes) {
    auto a = add_font("ZelkFolderType");
    std::int64_t id = 0;
    {
        auto conn = state_.db->conn();
        // The row is inserted directly to get a type other than the two the tests above create.
        ASSERT_TRUE(conn->exec("INSERT INTO collections (name, type, created_at) VALUES ('f', 'folder', 't')").ok());
        // Must be read on the same connection, before it inserts anything else.
        id = conn->last_insert_rowid();
    }
    ok("add_font_to_collection", {{"collectionId", id}, {"fontId", a}});
    EXPECT_EQ(ok("activate_collection", {{"collectionId", id}, {"scope", "temporary"}}), Json(1));
    EXPECT_TRUE(others_see("ZelkFolderType"));
}

TEST_F(CollectionActivation, FailuresLoadNothingAndSkipTheTray) {
    add_font("ZelkCollBad");
    // Creation stores the unreadable rule without complaint; the error appears only on activation.
    auto bad_rule = create("smart", "not json");
    struct Case {
        Json args;
        const char* error;
    };
    // The second case has both a wrong id and a wrong scope and expects the scope error. Here the
    // scope is checked first, the other way round from activate_font.
    for (const Case& c : std::vector<Case>{
             {{{"collectionId", 42}, {"scope", "temporary"}}, "collection not found: 42"},
             {{{"collectionId", 42}, {"scope", "nope"}}, "invalid scope: nope"},
             {{{"collectionId", bad_rule}, {"scope", "temporary"}}, "invalid smart-collection rule"},
         }) {
        EXPECT_EQ(call("activate_collection", c.args).error_text, c.error) << c.args.dump();
    }
    EXPECT_TRUE(state_.registry->active_ids().empty());
    EXPECT_EQ(refreshes_, 0);
}

}  // namespace
}  // namespace zelk::commands
