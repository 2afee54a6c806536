#include "app/setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "app/command_table.h"
#include "base/logging.h"
#include "db/db.h"
#include "pairing/cooccur_embed.h"
#include "pairing/fontjoy.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::app {
namespace {
namespace fs = std::filesystem;

// Points the folders the desktop state reads at a temp dir for one test.
struct DesktopEnv : ::testing::Test {
    test::TempDir tmp;
    std::map<std::string, std::optional<std::string>> saved;

    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved.emplace(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    void SetUp() override {
        set("APPDATA", (tmp / "appdata").c_str());
        set("LOCALAPPDATA", (tmp / "local").c_str());
        set("XDG_CONFIG_HOME", (tmp / "config").c_str());
        set("XDG_DATA_HOME", (tmp / "data").c_str());
        set("HOME", (tmp / "home").c_str());
        set("WINDIR", (tmp / "windows").c_str());
        fs::create_directories(tmp / "windows" / "Fonts" / "nested");
        fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / "static.ttf", tmp / "windows" / "Fonts" / "static.ttf");
        fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / "trio.ttc",
                      tmp / "windows" / "Fonts" / "nested" / "trio.ttc");
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
};

TEST_F(DesktopEnv, FoldersAndFixedAssetScope) {
    shell::AssetTable assets;
    auto state = make_desktop_state(shell::build_context(assets));
    ASSERT_TRUE(state.app.app_data_dir.ok());
    EXPECT_EQ(state.app.app_data_dir.value(), tmp / "appdata" / "com.zelk.ombrix");
    EXPECT_EQ(state.app.config_dir, tmp / "config" / "com.zelk.ombrix");
    EXPECT_EQ(state.app.log_dir, tmp / "local" / "com.zelk.ombrix" / "logs");
    const auto& scope = *state.app.asset_scope;
    EXPECT_TRUE(scope.is_allowed(tmp / "home" / ".fonts" / "a.ttf"));
    EXPECT_FALSE(scope.is_allowed(tmp / "home" / ".fonts" / "deeper" / "a.ttf"));
    EXPECT_TRUE(scope.is_allowed(tmp / "data" / "fonts" / "b.otf"));
    EXPECT_FALSE(scope.is_allowed(tmp / "home" / "secret.ttf"));
    EXPECT_FALSE(scope.is_allowed("/etc/passwd"));
}

TEST_F(DesktopEnv, SetupOpensTheCatalog) {
    shell::AssetTable assets;
    auto state = make_desktop_state(shell::build_context(assets));
    ASSERT_TRUE(setup_app(state).ok());
    EXPECT_TRUE(state.db);
    EXPECT_TRUE(fs::exists(tmp / "appdata" / "com.zelk.ombrix" / "zelk.db"));
}

TEST_F(DesktopEnv, SetupLoadsTheFamilyVectorsAndBuildsTheSpectralEmbedding) {
    shell::AssetTable assets;
    auto state = make_desktop_state(shell::build_context(assets));
    state.app.resources_dir = tmp / "resources";
    test::write_file(tmp / "resources" / "fonts-vectors200.json", R"({"Zelk Test": [0.25, 0.5]})");
    ASSERT_TRUE(setup_app(state).ok());
    EXPECT_EQ(pairing::fontjoy::vector_for_family("zelk test"), (std::vector<float>{0.25f, 0.5f}));
    auto guard = state.db->conn();
    auto rows = guard->prepare("SELECT font_id FROM font_embeddings WHERE model_version = 'fontjoy-200'").value();
    ASSERT_TRUE(rows.step().value());
    EXPECT_EQ(rows.column_text(0), "Zelk Test");
    EXPECT_NE(pairing::cooccur_embed::spectral_similarity("Roboto", "Roboto Slab"), 0.5f);
}

TEST_F(DesktopEnv, SetupFailsWhenNoCatalogCanBeMade) {
    shell::AssetTable assets;
    auto state = make_desktop_state(shell::build_context(assets));
    // A file where the folder should be: neither opening nor recreating can work.
    std::ofstream(tmp / "appdata") << "x";
    auto s = setup_app(state);
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(state.db);
}

std::vector<std::pair<std::string, std::int64_t>> source_rows(db::Db& db) {
    auto guard = db.conn();
    auto st = guard->prepare("SELECT path, recursive FROM sources ORDER BY id").value();
    std::vector<std::pair<std::string, std::int64_t>> rows;
    while (st.step().value()) rows.emplace_back(st.column_text(0), st.column_int64(1));
    return rows;
}

std::int64_t font_count(db::Db& db) {
    auto guard = db.conn();
    auto st = guard->prepare("SELECT COUNT(*) FROM fonts").value();
    st.step().value();
    return st.column_int64(0);
}

TEST_F(DesktopEnv, FirstStartAddsAndIndexesTheSystemFontFolderAndGrantsIt) {
    shell::AssetTable assets;
    auto state = make_desktop_state(shell::build_context(assets));
    ASSERT_TRUE(setup_app(state).ok());
    const std::string fonts = (tmp / "windows" / "Fonts").string();
    EXPECT_EQ(source_rows(*state.db), (std::vector<std::pair<std::string, std::int64_t>>{{fonts, 1}}));
    EXPECT_EQ(font_count(*state.db), 4) << "one static face and the three faces of the collection";
    EXPECT_TRUE(state.app.asset_scope->is_allowed(tmp / "windows" / "Fonts" / "nested" / "trio.ttc"));
    EXPECT_FALSE(state.app.asset_scope->is_allowed(tmp / "windows" / "secret.ttf"));
    ASSERT_TRUE(state.registry);
}

TEST_F(DesktopEnv, RegisteredSourcesAreKeptAndGrantedAsTheyAre) {
    fs::create_directories(tmp / "mine" / "sub");
    {
        shell::AssetTable assets;
        auto state = make_desktop_state(shell::build_context(assets));
        ASSERT_TRUE(setup_app(state).ok());
        auto guard = state.db->conn();
        ASSERT_TRUE(guard->exec("DELETE FROM sources").ok());
        ASSERT_TRUE(guard->exec("INSERT INTO sources (path, recursive, added_at) VALUES ('" +
                                (tmp / "mine").string() + "', 0, '2026-01-01T00:00:00.000000Z')")
                        .ok());
    }
    shell::AssetTable assets;
    auto state = make_desktop_state(shell::build_context(assets));
    ASSERT_TRUE(setup_app(state).ok());
    EXPECT_EQ(source_rows(*state.db).size(), 1u) << "no default source while one is registered";
    EXPECT_TRUE(state.app.asset_scope->is_allowed(tmp / "mine" / "a.ttf"));
    EXPECT_FALSE(state.app.asset_scope->is_allowed(tmp / "mine" / "sub" / "a.ttf"))
        << "a non-recursive source grants its direct entries only";
}

TEST_F(DesktopEnv, TrayStepFindsTheSharedStateAndItsFailureIsOnlyLogged) {
    base::init_logging({.log_dir = tmp / "logs", .to_stdout = false});
    shell::AssetTable assets;
    auto state = make_desktop_state(shell::build_context(assets));
    bool state_ready = false;
    auto install_tray = [&]() -> Status {
        state_ready = state.db && state.registry;
        return AppError::message("no tray here");
    };
    ASSERT_TRUE(setup_app(state, install_tray).ok());
    EXPECT_TRUE(state_ready);
    base::flush_logs();
    EXPECT_NE(test::read_all(tmp / "logs" / "ZELK.log").find("tray install failed: no tray here"), std::string::npos);
    base::init_logging({.log_dir = {}, .to_stdout = false});
}

// A folder registered by another process while the window runs: its fonts are served on the
// first request, and a rescan drops a folder another process removed.
TEST_F(DesktopEnv, ScopeFollowsSourcesChangedByAnotherProcess) {
    fs::create_directories(tmp / "later" / "deep");
    fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / "static.ttf", tmp / "later" / "deep" / "static.ttf");
    shell::AssetTable assets;
    auto state = make_desktop_state(shell::build_context(assets));
    ASSERT_TRUE(setup_app(state).ok());
    const auto font = tmp / "later" / "deep" / "static.ttf";
    const auto& scope = *state.app.asset_scope;
    EXPECT_FALSE(scope.is_allowed(font));

    const std::string data = (tmp / "appdata" / "com.zelk.ombrix").string();
    auto added = test::run_cli_invoke(data, "add_source",
                                      Json{{"path", (tmp / "later").string()}, {"recursive", true}}.dump());
    ASSERT_EQ(added.exit_code, 0) << added.err;
    EXPECT_TRUE(scope.is_allowed(font)) << "a miss reads the catalog's sources again";
    EXPECT_FALSE(scope.is_allowed(tmp / "home" / "secret.ttf"));

    auto removed = test::run_cli_invoke(data, "remove_source", Json{{"id", Json::parse(added.out)}}.dump());
    ASSERT_EQ(removed.exit_code, 0) << removed.err;
    EXPECT_TRUE(scope.is_allowed(font)) << "a grant stays until the sources are read again";
    auto dispatcher = build_dispatcher();
    auto scanned = dispatcher.invoke("scan_library", Json::object(), state);
    ASSERT_TRUE(scanned.ok) << scanned.error_text;
    EXPECT_FALSE(scope.is_allowed(font));
    EXPECT_TRUE(scope.is_allowed(tmp / "home" / ".fonts" / "a.ttf")) << "fixed grants are kept";
}

}  // namespace
}  // namespace zelk::app
