#pragma once
// The desktop shell on GTK 3 and WebKitGTK: the single-instance application, window "main"
// with its web view, the app and asset protocols, the command bridge and events.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/context.h"
#include "base/error.h"
#include "commands/app_state.h"
#include "commands/command.h"

namespace zelk::shell {

// Sent to the page with {width, height} in logical pixels whenever the window's size changes.
inline constexpr const char* kResizeEvent = "zelk://resize";

struct ShellCallbacks {
    // Runs once the window exists and before it is shown; an error stops start-up.
    std::function<Status()> setup;
    // The main window was asked to close; the close goes ahead afterwards.
    std::function<void()> close_requested;
    // A later launch handed over its arguments (its executable path first) and working folder.
    std::function<void(const std::vector<std::string>& args, const std::string& cwd)> second_launch;
};

struct ShellOptions {
    bool automation = false;  // accept WebDriver sessions (tests only)
};

struct Shell;

// The exit status when start-up cannot open its data (full disk, a lock held, an I/O error);
// the reason was shown in a window and logged.
inline constexpr int kExitStartupFailed = 3;

// The application object; an error when it cannot be created. Installs the shell's event
// channel into `state`.
Result<std::shared_ptr<Shell>> build_shell(const shell::AppContext& context, commands::AppState& state,
                                           const commands::Dispatcher& dispatcher, ShellCallbacks callbacks,
                                           ShellOptions options);

// Runs the event loop until the application quits; the exit code.
int run_shell(Shell& shell, int argc, char** argv);

// Shows, unminimises and focuses window "main" when it exists. Main thread.
void present_main_window(Shell& shell);
// Ends the event loop; run_shell then answers `exit_code`. Main thread.
void quit_shell(Shell& shell, int exit_code);

}  // namespace zelk::shell
