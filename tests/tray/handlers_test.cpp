/*
 * Drives the tray's menu and icon event handlers against real state: a database, a registry and
 * generated font files inside a test environment. The menu test builds a new Scene for each case,
 * sends one menu id through on_menu_event, and then compares the activation rows, the font
 * families seen from outside, the registration store, the registry and the recorded callbacks with
 * a table. The icon test needs no scene, since it only counts how often the show callback runs.
 */
#include "tray/handlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "activation/close.h"
#include "activation/reactivate.h"
#include "activation/registry.h"
#include "commands/app_state.h"
#include "commands/activation_commands.h"
#include "db/activation_rows.h"
#include "db/db.h"
#include "db/font_store.h"
#include "platform/registration_store.h"
#include "support/font_env.h"
#include "support/temp_dir.h"
#include "support/tiny_font.h"

namespace zelk::tray {
namespace {

using Set = std::set<std::string>;

// The four fonts, built once and copied into each scene.
const std::filesystem::path& tiny_fonts() {
    static test::TempDir dir;
    // The lambda is the initialiser of a static, so it runs on the first call only; later calls
    // just return the folder, which stays until the process ends.
    static bool made = [] {
        for (const char* letter : {"T", "P", "E", "R"}) {
            std::string family = std::string("ZelkTray") + letter;
            EXPECT_TRUE(test::make_tiny_font(dir / (family + ".ttf"), family));
        }
        return true;
    }();
    (void)made;
    return dir.path();
}

// Four active fonts, each reached a different way: T temporary and P permanent loaded by this
// run, E permanently activated by an earlier run (link, registration and row, no registry
// entry), R only recorded (a row, nothing loaded).
struct Scene {
    // Declared before the state so that it is destroyed after it: the database is opened on a file
    // inside this environment.
    test::FontEnv env;
    commands::AppState state;
    commands::Dispatcher dispatcher;
    std::map<std::string, std::string> ids;  // family letter -> font id
    int shows = 0, refreshes = 0;
    std::vector<int> exits;
    // The callbacks are positional: show, exit with a code, refresh. They capture this, so a Scene
    // must stay where it was built and not be copied or moved.
    TrayActions actions{[this] { ++shows; }, [this](int code) { exits.push_back(code); }, [this] { ++refreshes; }};

    Scene() {
        state.db = db::Db::open(env / "zelk.db").value();
        state.registry = std::make_shared<activation::Registry>();
        commands::register_activation_commands(dispatcher);
        int n = 0;
        for (const char* letter : {"T", "P", "E", "R"}) {
            std::string family = std::string("ZelkTray") + letter;
            // Gives each font a distinct 64-character id: T is 63 times 'a' plus "0", P uses 'b',
            // E 'c' and R 'd'. The same text also serves as the recorded hash.
            std::string id = std::string(63, static_cast<char>('a' + n++)) + "0";
            std::filesystem::copy_file(tiny_fonts() / (family + ".ttf"), env / (family + ".ttf"));
            db::FontRecord r;
            r.id = id;
            r.path = (env / (family + ".ttf")).string();
            r.sha256 = id;
            r.family_name = family;
            auto conn = state.db->conn();
            EXPECT_TRUE(db::upsert_font(*conn, r).ok());
            ids[letter] = id;
        }
        // The order here makes the four states differ. E is activated first, then the close step
        // and the replaced registry play the end of one run and the start of the next, so E keeps
        // its row and registration but has no registry entry. T and P come after the swap, so they
        // are held by the registry the test uses.
        activate("E", "permanent");
        activation::deactivate_on_close_requested(state.registry.get());
        state.registry = activation::reactivate_temporary(*state.db);
        activate("T", "temporary");
        activate("P", "permanent");
        auto conn = state.db->conn();
        // R's row is written straight to the database, after reactivate_temporary has run, so that
        // call cannot pick it up and the font stays recorded only.
        EXPECT_TRUE(db::record_activation(*conn, ids["R"], "temporary").ok());
    }

    // Goes through the activate_font command and the current state, so the row, the loading and
    // the registry entry come from the command itself and not from test code.
    void activate(const std::string& letter, const std::string& scope) {
        auto r = dispatcher.invoke("activate_font", Json{{"id", ids[letter]}, {"scope", scope}}, state);
        EXPECT_TRUE(r.ok) << r.error_text;
    }
    // Letters of the fonts with a row, loaded for other programs, registered.
    Set rows() {
        auto conn = state.db->conn();
        Set out;
        auto loaded = db::load_activation_rows(*conn);
        for (const auto& row : loaded.value()) out.insert(letter_of(row.font_id));
        return out;
    }
    Set seen_by_others() {
        Set out;
        for (const auto& family : test::fc_list_families(env.vars()))
            if (family.starts_with("ZelkTray")) out.insert(family.substr(8));
        return out;
    }
    // A store file that cannot be opened counts as no registrations. Otherwise each key is
    // expected to begin with the family name, and the single character at index 8 is the font's
    // letter; what follows it in the key is ignored.
    Set registered() {
        std::ifstream in(platform::registration_store_path());
        Set out;
        if (!in) return out;
        const Json store = Json::parse(in);
        for (const auto& [name, path] : store.items()) out.insert(name.substr(8, 1));
        return out;
    }
    // An id that belongs to none of the four fonts is returned unchanged, so a stray row or
    // registry entry shows up in the failed comparison instead of vanishing.
    std::string letter_of(const std::string& id) {
        for (const auto& [letter, font_id] : ids)
            if (font_id == id) return letter;
        return id;
    }
};

TEST(TrayMenuEvents, EachChoiceReachesWhatItNames) {
    struct Case {
        std::string id;  // "{X}" stands for the id of font X
        Set rows, seen, registered;
        int shows, refreshes;
        std::vector<int> exits;
    };
    const Set all = {"T", "P", "E", "R"};
    // R is missing from every seen and registered set because it was never loaded. The two
    // zelk_deact_ cases that name no font, "not-active" and the empty rest, change nothing yet
    // still ask for one refresh, while show, quit and unknown ids ask for none.
    const Case cases[] = {
        {"zelk_deact_{R}", {"T", "P", "E"}, {"T", "P", "E"}, {"P", "E"}, 0, 1, {}},
        {"zelk_deact_{E}", {"T", "P", "R"}, {"T", "P"}, {"P"}, 0, 1, {}},
        {"zelk_deact_{T}", {"P", "E", "R"}, {"P", "E"}, {"P", "E"}, 0, 1, {}},
        {"zelk_deact_{P}", {"T", "E", "R"}, {"T", "E"}, {"E"}, 0, 1, {}},
        {"zelk_deact_not-active", all, {"T", "P", "E"}, {"P", "E"}, 0, 1, {}},
        {"zelk_deactivate_all", {}, {}, {}, 0, 1, {}},
        {"zelk_show", all, {"T", "P", "E"}, {"P", "E"}, 1, 0, {}},
        {"zelk_quit", all, {"T", "P", "E"}, {"P", "E"}, 0, 0, {0}},
        {"zelk_deact_", all, {"T", "P", "E"}, {"P", "E"}, 0, 1, {}},
        {"zelk_unknown", all, {"T", "P", "E"}, {"P", "E"}, 0, 0, {}},
        {"", all, {"T", "P", "E"}, {"P", "E"}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Scene s;
        std::string id = c.id;
        // Font ids exist only once the scene is built, so the placeholder is filled in here: for
        // "zelk_deact_{R}" the brace is at index 11, the text before it is kept and R's id is
        // appended. Ids without a brace pass through as they are.
        if (auto open = id.find('{'); open != std::string::npos) id = id.substr(0, open) + s.ids[id.substr(open + 1, 1)];
        on_menu_event(*s.state.db, *s.state.registry, s.actions, id);
        EXPECT_EQ(s.rows(), c.rows);
        EXPECT_EQ(s.seen_by_others(), c.seen);
        EXPECT_EQ(s.registered(), c.registered);
        EXPECT_EQ(s.shows, c.shows);
        EXPECT_EQ(s.exits, c.exits);
        EXPECT_EQ(s.refreshes, c.refreshes);
        Set held;
        for (const auto& held_id : s.state.registry->active_ids()) held.insert(s.letter_of(held_id));
        Set expected_held;
        // E is seen by others without a registry entry, so only T and P can be held. After
        // zelk_deact_{T} the seen set is {P, E} and the registry must hold just P.
        for (const char* l : {"T", "P"})
            if (c.seen.count(l)) expected_held.insert(l);
        EXPECT_EQ(held, expected_held);
    }
}

TEST(TrayIconEvents, OnlyAReleasedLeftClickShowsTheWindow) {
    using E = TrayIconEvent;
    struct Case {
        E event;
        int shows;
    };
    // Every later case differs from the first in exactly one field, so a failure points at the
    // kind, button or state that was not checked.
    const Case cases[] = {
        {{E::Kind::Click, E::Button::Left, E::ButtonState::Up}, 1},
        {{E::Kind::Click, E::Button::Left, E::ButtonState::Down}, 0},
        {{E::Kind::Click, E::Button::Right, E::ButtonState::Up}, 0},
        {{E::Kind::Click, E::Button::Middle, E::ButtonState::Up}, 0},
        {{E::Kind::DoubleClick, E::Button::Left, E::ButtonState::Up}, 0},
        {{E::Kind::Enter, E::Button::Left, E::ButtonState::Up}, 0},
        {{E::Kind::Move, E::Button::Left, E::ButtonState::Up}, 0},
        {{E::Kind::Leave, E::Button::Left, E::ButtonState::Up}, 0},
    };
    for (const auto& c : cases) {
        int shows = 0;
        on_tray_icon_click({[&] { ++shows; }, [](int) {}, [] {}}, c.event);
        EXPECT_EQ(shows, c.shows) << static_cast<int>(c.event.kind) << static_cast<int>(c.event.button);
    }
}

}  // namespace
}  // namespace zelk::tray
