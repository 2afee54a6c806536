#pragma once
// A small WebDriver client for end-to-end tests: starts WebKitWebDriver on a free local port
// and drives one session of the real app.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"

namespace zelk::test {

// The page's URL for a local file through the asset protocol.
std::string asset_url(const std::string& absolute_path);

class WebDriverSession {
public:
    // Starts the driver with the extra environment (the app inherits it) and opens a session
    // that launches `binary` with `args`. Empty on failure, with the reason in `error`.
    static std::optional<WebDriverSession> start(const std::string& binary, const std::vector<std::string>& args,
                                                 const std::map<std::string, std::string>& env, std::string& error);
    WebDriverSession(WebDriverSession&& other) noexcept;
    WebDriverSession& operator=(WebDriverSession&&) = delete;
    ~WebDriverSession();

    // Runs `script` as an async script; it must call arguments[0] with its result.
    Json execute_async(const std::string& script);
    Json execute(const std::string& script);
    std::string screenshot_png();

    // The open alert, confirm or prompt dialog: waits a bounded while for one to show and
    // answers its message (empty when none came). A prompt gets `text` before it is accepted.
    std::string wait_for_dialog();
    void accept_dialog(const std::optional<std::string>& text = std::nullopt);
    void dismiss_dialog();

private:
    WebDriverSession() = default;
    Json request(const std::string& method, const std::string& path, const Json& body);

    pid_t driver_pid_ = -1;
    int port_ = 0;
    std::string session_;
};

}  // namespace zelk::test
