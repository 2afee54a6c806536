/*
 * Builds the tray menu as plain data from the registry and the catalog. The active ids come from
 * both sources, merged, then get labels from the font records; each becomes an item whose id is
 * the deactivate prefix plus the font id, which on_menu_event takes apart again. build_menu puts
 * the fixed entries around that submenu.
 */
#include "tray/menu.h"

#include <unordered_map>
#include <vector>

#include "activation/active_set.h"
#include "activation/registry.h"
#include "db/activation_rows.h"
#include "db/collections.h"
#include "db/db.h"
#include "base/utf8.h"

namespace zelk::tray {
namespace {

using tray::TrayMenuItem;
using Kind = TrayMenuItem::Kind;

// One active font, with its id as the label when no record was found.
struct LabelledFont {
    std::string id;
    std::string label;
};

// The active set with labels, read under one hold of the catalog lock. Unlike the commands it
// never fails: without rows it is the registry's ids, without records every id is its label.
std::vector<LabelledFont> labelled_active_set(db::Db& catalog, const activation::Registry& registry) {
    // Read before the connection is taken, so that the registry's lock and the catalog's are not
    // held together.
    auto registry_ids = registry.active_ids();
    auto conn = catalog.conn();
    auto rows = db::load_activation_rows(*conn);
    auto ids = activation::merge_active_set(std::move(registry_ids),
                                            rows.ok() ? rows.value() : std::vector<db::ActivationRow>{});
    std::unordered_map<std::string, std::string> labels;
    if (auto fonts = db::get_fonts_by_ids(*conn, ids); fonts.ok()) {
        for (const auto& font : fonts.value()) labels.emplace(font.id, activation::display_label(font));
    }
    std::vector<LabelledFont> out;
    out.reserve(ids.size());
    for (auto& id : ids) {
        auto it = labels.find(id);
        // The label is made before the id is moved away on the next line, since it may be a copy
        // of that id.
        std::string label = it != labels.end() ? it->second : id;
        out.push_back({std::move(id), std::move(label)});
    }
    return out;
}

// UTF-8 continuation bytes have the form 10xxxxxx: of the three bytes of "…", E2 80 A6, only E2
// counts.
bool starts_code_point(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

std::string shorten_label(std::string_view label) {
    // Counting lead bytes gives the number of characters only in valid UTF-8, so the conversion
    // comes first.
    std::string text = base::lossy_utf8(label);
    std::size_t chars = 0, cut = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!starts_code_point(text[i])) continue;
        // `cut` is set where the 48th character starts, but is used only if a 49th turns up: 48
        // characters come back whole, 49 become the first 47 plus "…". A cut at a lead byte never
        // splits a character.
        if (chars == kMaxLabelChars - 1) cut = i;
        if (++chars > kMaxLabelChars) return text.substr(0, cut) + "\u2026";
    }
    return text;
}

std::optional<TrayMenuItem> build_active_fonts_submenu(db::Db& catalog, const activation::Registry& registry) {
    auto fonts = labelled_active_set(catalog, registry);
    if (fonts.empty()) return std::nullopt;
    TrayMenuItem submenu{.kind = Kind::Submenu, .text = "Active fonts"};
    for (std::size_t i = 0; i < fonts.size() && i < kMaxFontItems; ++i) {
        submenu.items.push_back({.id = std::string(kDeactivateFontPrefix) + fonts[i].id,
                                 .text = shorten_label(fonts[i].label)});
    }
    // With 51 fonts there are 50 items and then this row; it has no id, so it reports nothing.
    if (fonts.size() > kMaxFontItems) submenu.items.push_back({.text = "\u2026and more", .enabled = false});
    return submenu;
}

tray::TrayMenu build_menu(db::Db& catalog, const activation::Registry& registry) {
    tray::TrayMenu menu{{.id = std::string(kShowId), .text = "Show ZELK"}};
    // The separator is added only together with the submenu, so an empty active set does not leave
    // two in a row.
    if (auto submenu = build_active_fonts_submenu(catalog, registry)) {
        menu.push_back({.kind = Kind::Separator});
        menu.push_back(std::move(*submenu));
    }
    menu.push_back({.kind = Kind::Separator});
    menu.push_back({.id = std::string(kDeactivateAllId), .text = "Deactivate all fonts"});
    menu.push_back({.id = std::string(kQuitId), .text = "Quit ZELK"});
    return menu;
}

}  // namespace zelk::tray
