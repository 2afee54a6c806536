#include "platform/paths.h"
#include "platform/write_places.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

namespace zelk::platform {
namespace {

// Sets environment variables for one scope and puts the old values back.
class EnvScope {
public:
    explicit EnvScope(std::map<std::string, std::optional<std::string>> vars) {
        for (auto& [k, v] : vars) {
            const char* old = std::getenv(k.c_str());
            saved_[k] = old ? std::optional<std::string>(old) : std::nullopt;
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
    }
    ~EnvScope() {
        for (auto& [k, v] : saved_) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(Paths, EnvironmentComesFirst) {
    EnvScope env({{"APPDATA", "/t/roaming"}, {"LOCALAPPDATA", "/t/local"}, {"WINDIR", "/t/win"},
                  {"XDG_CONFIG_HOME", "/t/config"}});
    EXPECT_EQ(app_data_dir().value(), "/t/roaming/com.zelk.ombrix");
    EXPECT_EQ(log_dir(), "/t/local/com.zelk.ombrix/logs");
    EXPECT_EQ(system_fonts_dir(), "/t/win/Fonts");
    EXPECT_EQ(config_dir(), "/t/config/com.zelk.ombrix");
}

TEST(Paths, WritePlacesFollowTheEnvironment) {
    {
        EnvScope env({{"XDG_CONFIG_HOME", "/t/config"}, {"WINDIR", "/t/win"}});
        auto places = write_places();
        EXPECT_EQ(places.startup_folder, "/t/config/autostart");
        EXPECT_EQ(places.windows_folder, "/t/win");
        EXPECT_EQ(places.system_folders,
                  (std::vector<std::filesystem::path>{"/lib", "/lib32", "/lib64", "/libx32", "/dev"}));
    }
    {
        EnvScope env({{"XDG_CONFIG_HOME", std::nullopt}, {"WINDIR", std::nullopt}, {"HOME", "/h"}});
        auto places = write_places();
        EXPECT_EQ(places.startup_folder, "/h/.config/autostart");
        EXPECT_TRUE(places.windows_folder.empty());
    }
}

TEST(Paths, XdgAndHomeFallbacks) {
    EnvScope env({{"APPDATA", std::nullopt}, {"LOCALAPPDATA", std::nullopt}, {"WINDIR", std::nullopt},
                  {"XDG_DATA_HOME", std::nullopt}, {"XDG_STATE_HOME", "/x/state"}, {"HOME", "/h"}});
    EXPECT_EQ(app_data_dir().value(), "/h/.local/share/com.zelk.ombrix");
    EXPECT_EQ(log_dir(), "/x/state/com.zelk.ombrix/logs");
    EXPECT_EQ(system_fonts_dir(), "/usr/share/fonts");
}

TEST(Paths, UnresolvableDataFolderFallsBackToTemp) {
    EnvScope env({{"APPDATA", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}, {"HOME", std::nullopt}});
    EXPECT_FALSE(app_data_dir().ok());
    EXPECT_EQ(app_data_dir_or_temp(), std::filesystem::temp_directory_path() / "zelk");
}

}  // namespace
}  // namespace zelk::platform
