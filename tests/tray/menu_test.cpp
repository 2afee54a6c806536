/*
 * Builds tray menus from a temporary database and a registry and compares them with expected
 * menus. A scene makes a font active in one of two ways, by load into the registry or by record as
 * a database row, while catalog decides whether it has a name to show. The tests cover the fixed
 * entries, the order and fifty-entry limit of the active fonts submenu, and the shortening of
 * labels.
 */
#include "tray/menu.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "activation/registry.h"
#include "db/activation_rows.h"
#include "db/db.h"
#include "db/font_store.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::tray {
namespace {

using tray::TrayMenu;
using tray::TrayMenuItem;
using Kind = TrayMenuItem::Kind;

}  // namespace
}  // namespace zelk::tray

namespace zelk::tray {
// Failures show the menu as text: "text#id" per entry, "-" for a separator, "(disabled)".
void PrintTo(const TrayMenuItem& item, std::ostream* os) {
    // GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in zelk::tray beside
    // TrayMenuItem and outside the unnamed namespace.
    if (item.kind == TrayMenuItem::Kind::Separator) {
        *os << "-";
        return;
    }
    *os << item.text << "#" << item.id << (item.enabled ? "" : "(disabled)");
    // Printing the vector calls PrintTo again for each entry, so a submenu's contents appear after
    // its own text.
    if (item.kind == TrayMenuItem::Kind::Submenu) ::testing::internal::UniversalPrint(item.items, os);
}
}  // namespace zelk::tray

namespace zelk::tray {
namespace {

// A fresh catalog and registry.
struct MenuScene {
    test::TempDir dir;
    // Opened inside dir, so dir has to be declared first.
    std::shared_ptr<db::Db> db = db::Db::open(dir / "zelk.db").value();
    activation::Registry registry;

    void catalog(const std::string& id, const std::string& family, const std::string& style) {
        // A failed ASSERT in these helpers leaves only the helper, not the test that called it.
        auto conn = db->conn();
        ASSERT_TRUE(db::upsert_font(*conn, test::sample_font(id, family, style)).ok());
    }
    // Fills the registry alone, with a made-up path: no font file is loaded and no row is written.
    void load(const std::string& id) {
        registry.insert(id, {id, "/f/" + id, activation::ActivationScope::Process}, activation::ActivationScope::Process);
    }
    void record(const std::string& id) {
        auto conn = db->conn();
        ASSERT_TRUE(db::record_activation(*conn, id, "temporary").ok());
    }
    void break_catalog() {
        auto conn = db->conn();
        ASSERT_TRUE(conn->exec("DROP TABLE activation_state; DROP TABLE fonts;").ok());
    }
};

// Pads the number with zeros to 64 digits, so std::stoi can turn an id back into its number:
// font_id(7) is 63 zeros and a 7.
std::string font_id(int n) { return fmt::format("{:064d}", n); }

// The submenu brings a separator of its own, so the menu has four entries without it and six with
// it.
TrayMenu fixed_menu_around(std::optional<TrayMenuItem> submenu) {
    TrayMenu menu{{.id = "zelk_show", .text = "Show ZELK"}};
    if (submenu) {
        menu.push_back({.kind = Kind::Separator});
        menu.push_back(std::move(*submenu));
    }
    menu.push_back({.kind = Kind::Separator});
    menu.push_back({.id = "zelk_deactivate_all", .text = "Deactivate all fonts"});
    menu.push_back({.id = "zelk_quit", .text = "Quit ZELK"});
    return menu;
}

TEST(TrayMenu, NothingActiveGivesTheFourFixedEntries) {
    MenuScene s;
    EXPECT_EQ(build_menu(*s.db, s.registry), fixed_menu_around(std::nullopt));
    EXPECT_EQ(build_active_fonts_submenu(*s.db, s.registry), std::nullopt);
}

// Fonts 0..loaded-1 are in the registry, the next `recorded` have only a row; with
// `uncatalogued` the odd ones have no catalog record. Labels are "Family N · Regular", or the id.
TEST(TrayMenu, SubmenuListsTheActiveSetInOrderUpToFifty) {
    struct Case {
        const char* what;
        int loaded, recorded;
        bool uncatalogued, broken;
        int items;
        bool and_more;
    };
    // The limit counts both sources together: 20 loaded and 30 recorded fill the fifty entries,
    // and one more row adds the closing "and more" entry instead of a font.
    const Case cases[] = {
        {"one loaded font", 1, 0, false, false, 1, false},
        {"loaded first, rows after", 2, 3, false, false, 5, false},
        {"fifty", 20, 30, false, false, 50, false},
        {"fifty-one", 20, 31, false, false, 50, true},
        {"odd fonts missing from the catalog", 2, 2, true, false, 4, false},
        {"an unreadable catalog: the registry only", 2, 3, false, true, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MenuScene s;
        // A registry's order is its own; rows follow in row order.
        for (int i = 0; i < c.loaded + c.recorded; ++i) {
            if (!c.uncatalogued || i % 2 == 0) s.catalog(font_id(i), fmt::format("Family {}", i), "Regular");
            if (i < c.loaded) s.load(font_id(i));
            else s.record(font_id(i));
        }
        // Has to follow the loop, which still needs both tables to write its records and rows.
        if (c.broken) s.break_catalog();

        TrayMenuItem expected{.kind = Kind::Submenu, .text = "Active fonts"};
        // With a broken catalog the row ids are still appended here, but the case's item count of
        // 2 ends the loop below before reaching them.
        auto order = s.registry.active_ids();
        for (int i = c.loaded; i < c.loaded + c.recorded; ++i) order.push_back(font_id(i));
        for (int i = 0; i < c.items; ++i) {
            const std::string& id = order[i];
            const int n = std::stoi(id);
            // When the catalog cannot be read, even fonts that were catalogued fall back to their
            // id as label.
            const bool has_record = !c.broken && (!c.uncatalogued || n % 2 == 0);
            // A 64-character id is shortened like any label.
            std::string label = has_record ? fmt::format("Family {} \u00B7 Regular", n) : id.substr(0, 47) + "\u2026";
            expected.items.push_back({.id = "zelk_deact_" + id, .text = label});
        }
        // This entry is disabled and has no id, so it names no font to deactivate.
        if (c.and_more) expected.items.push_back({.text = "\u2026and more", .enabled = false});
        EXPECT_EQ(build_menu(*s.db, s.registry), fixed_menu_around(expected));
    }
}

TEST(TrayMenu, LabelsKeepFortyEightCharacters) {
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string family, style, shown;
    };
    // Characters are counted, not bytes: 48 two-byte letters fit. In the third case 40 + 3 for the
    // separator + 5 is 48 and stays whole; one more character makes 49, so 47 are kept and the
    // ellipsis is the 48th. Empty names give an empty label without a separator.
    const Case cases[] = {
        {times("\u00E9", 48), "", times("\u00E9", 48)},
        {times("\u00E9", 49), "", times("\u00E9", 47) + "\u2026"},
        {times("a", 40), "\u0411old\u4E2D", times("a", 40) + " \u00B7 \u0411old\u4E2D"},
        {times("a", 40), "\u0411old\u4E2D\u4E2D", times("a", 40) + " \u00B7 \u0411old\u2026"},
        {times("\U0001F600", 50), "", times("\U0001F600", 47) + "\u2026"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        MenuScene s;
        s.catalog(font_id(1), c.family, c.style);
        s.load(font_id(1));
        auto submenu = build_active_fonts_submenu(*s.db, s.registry);
        ASSERT_TRUE(submenu && submenu->items.size() == 1) << c.family;
        EXPECT_EQ(submenu->items[0].text, c.shown) << c.family << " / " << c.style;
    }
    // The invalid byte counts as one replacement character, so the text is 49 long: that
    // character, 46 letters and the ellipsis make 48.
    EXPECT_EQ(shorten_label("\xff" + times("b", 48)), "\uFFFD" + times("b", 46) + "\u2026");
}

}  // namespace
}  // namespace zelk::tray
