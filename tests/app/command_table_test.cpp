#include "app/command_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/headless.h"
#include "support/temp_dir.h"

namespace zelk::app {
namespace {

// The complete set of command names the native side may ever answer.
const std::set<std::string> kCommandNames = {
    "activate_collection",
    "activate_font",
    "activate_fonts",
    "add_font_to_collection",
    "add_fonts_to_collection",
    "add_source",
    "add_vault_source",
    "apply_activation_profile",
    "apply_tag",
    "apply_tag_to_fonts",
    "calligraphy_render",
    "calligraphy_trace_glyph",
    "check_font_health",
    "clear_library",
    "copy_to_vault",
    "create_collection",
    "create_tag",
    "deactivate_all_fonts",
    "deactivate_font",
    "deactivate_fonts",
    "delete_activation_profile",
    "delete_collection",
    "delete_font",
    "delete_fonts",
    "delete_tag",
    "disable_sync",
    "discover_weekly",
    "download_font",
    "embedding_source",
    "enable_sync",
    "export_user_data",
    "export_webfont",
    "export_webfont_subsets",
    "find_duplicates",
    "find_similar_fonts",
    "find_style_duplicates",
    "font_char_map",
    "font_glyph_table",
    "font_mood",
    "font_unicode_coverage",
    "fonts_covering_block",
    "generate_fontface_css",
    "get_font",
    "get_log_path",
    "get_sample_text",
    "get_setting",
    "glyph_paths",
    "identify_font",
    "import_cooccurrence_csv",
    "import_user_data",
    "is_favorite",
    "is_font_active",
    "keep_duplicate_winner",
    "library_stats",
    "list_activation_profiles",
    "list_active_font_details",
    "list_active_fonts",
    "list_collection_fonts",
    "list_collections",
    "list_color_palettes",
    "list_families",
    "list_favorites",
    "list_fonts",
    "list_google_fonts",
    "list_license_types",
    "list_recently_viewed",
    "list_sources",
    "list_tags",
    "list_tags_for_font",
    "list_unicode_blocks",
    "mark_font_viewed",
    "marketplace_install",
    "marketplace_install_batch",
    "marketplace_metric_pair",
    "marketplace_pair_suggestions",
    "marketplace_pairs",
    "marketplace_refresh",
    "marketplace_search",
    "marketplace_suggest",
    "ping",
    "rebuild_fontid_index",
    "remove_font_from_collection",
    "remove_source",
    "remove_tag",
    "remove_tag_from_fonts",
    "rename_collection",
    "render_glyph",
    "render_glyphs",
    "reveal_in_explorer",
    "save_activation_profile",
    "scan_figma_fonts",
    "scan_library",
    "set_font_license",
    "set_sample_text",
    "set_setting",
    "shape_text",
    "suggest_pairs",
    "sync_pull_now",
    "sync_push",
    "sync_status",
    "toggle_favorite",
    "vault_is_source",
    "vault_path",
    "write_file",
};

TEST(CommandTable, EveryRegisteredNameIsAKnownCommand) {
    auto names = build_dispatcher().names();
    EXPECT_FALSE(names.empty());
    for (const auto& name : names) EXPECT_TRUE(kCommandNames.count(name)) << name << " is not a command name";
}

TEST(CommandTable, RegisteredNamesAreRoutedOnlyByTheirExactSpelling) {
    test::TempDir dir;
    auto state = make_headless_state(dir.path(), nullptr).value();
    auto dispatcher = build_dispatcher();
    for (const auto& name : dispatcher.names()) {
        std::string upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        for (const std::string& variant : {upper, name + " ", " " + name, name + "s"}) {
            if (kCommandNames.count(variant)) continue;  // delete_font + "s" is a command of its own
            auto reply = dispatcher.invoke(variant, Json::object(), state);
            EXPECT_EQ(reply.error_text, "Command " + variant + " not found");
        }
    }
}

}  // namespace
}  // namespace zelk::app
