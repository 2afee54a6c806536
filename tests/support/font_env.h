#pragma once
// Points every folder that font activation and fontconfig touch into a temp dir for the life of
// the object, so tests never reach a user's real folders; `vars()` hands the same to children.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace zelk::test {

class FontEnv {
public:
    FontEnv() {
        set("HOME", dir_ / "home");
        set("XDG_RUNTIME_DIR", dir_ / "runtime");
        set("XDG_DATA_HOME", dir_ / "data");
        set("XDG_CONFIG_HOME", dir_ / "config");
        set("XDG_CACHE_HOME", dir_ / "cache");
        for (const char* leaf : {"home", "runtime", "data", "config", "cache"}) {
            std::filesystem::create_directories(dir_ / leaf);
        }
        std::filesystem::permissions(dir_ / "runtime", std::filesystem::perms::owner_all);
    }
    ~FontEnv() {
        for (auto& [k, v] : saved_) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
    }
    FontEnv(const FontEnv&) = delete;
    FontEnv& operator=(const FontEnv&) = delete;

    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path operator/(const std::string& leaf) const { return dir_ / leaf; }
    const std::map<std::string, std::string>& vars() const { return vars_; }

private:
    void set(const std::string& name, const std::filesystem::path& value) {
        const char* old = std::getenv(name.c_str());
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        setenv(name.c_str(), value.c_str(), 1);
        vars_[name] = value.string();
    }

    TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
    std::map<std::string, std::string> vars_;
};

}  // namespace zelk::test
