#pragma once
// Sets environment variables for one scope and puts the old values back.
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace zelk::test {

class EnvScope {
public:
    // A nullopt value unsets the variable.
    explicit EnvScope(const std::map<std::string, std::optional<std::string>>& vars) {
        for (const auto& [k, v] : vars) {
            const char* old = std::getenv(k.c_str());
            saved_[k] = old ? std::optional<std::string>(old) : std::nullopt;
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
    }
    ~EnvScope() {
        for (const auto& [k, v] : saved_) {
            if (v) setenv(k.c_str(), v->c_str(), 1);
            else unsetenv(k.c_str());
        }
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace zelk::test
