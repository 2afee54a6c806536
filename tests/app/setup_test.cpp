#include "app/setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#include "db/db.h"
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
        set("WINDIR", nullptr);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }
};

TEST_F(DesktopEnv, FoldersAndFixedAssetScope) {
    AssetTable assets;
    auto state = make_desktop_state(build_context(assets));
    ASSERT_TRUE(state.app.app_data_dir.ok());
    EXPECT_EQ(state.app.app_data_dir.value(), tmp / "appdata" / "com.zelk.ombrix");
    EXPECT_EQ(state.app.config_dir, tmp / "config" / "com.zelk.ombrix");
    EXPECT_EQ(state.app.log_dir, tmp / "local" / "com.zelk.ombrix" / "logs");
    const auto& scope = *state.app.asset_scope;
    EXPECT_TRUE(scope.is_allowed(tmp / "home" / ".fonts" / "a.ttf"));
    EXPECT_FALSE(scope.is_allowed(tmp / "home" / ".fonts" / "deeper" / "a.ttf"));
    EXPECT_TRUE(scope.is_allowed(tmp / "data" / "fonts" / "b.otf"));
    EXPECT_TRUE(scope.is_allowed("/usr/share/fonts/c.ttf"));
    EXPECT_FALSE(scope.is_allowed(tmp / "home" / "secret.ttf"));
    EXPECT_FALSE(scope.is_allowed("/etc/passwd"));
}

TEST_F(DesktopEnv, SetupOpensTheCatalog) {
    AssetTable assets;
    auto state = make_desktop_state(build_context(assets));
    ASSERT_TRUE(setup_app(state).ok());
    EXPECT_TRUE(state.db);
    EXPECT_TRUE(fs::exists(tmp / "appdata" / "com.zelk.ombrix" / "zelk.db"));
}

TEST_F(DesktopEnv, SetupFailsWhenNoCatalogCanBeMade) {
    AssetTable assets;
    auto state = make_desktop_state(build_context(assets));
    // A file where the folder should be: neither opening nor recreating can work.
    std::ofstream(tmp / "appdata") << "x";
    auto s = setup_app(state);
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(state.db);
}

}  // namespace
}  // namespace zelk::app
