#include "app/run.h"

#include <iostream>
#include <memory>
#include <string_view>

#include "activation/close.h"
#include "app/command_table.h"
#include "shell/context.h"
#include "shell/embedded_assets.h"
#include "app/font_open_request.h"
#include "base/identity.h"
#include "base/logging.h"
#include "base/panic.h"
#include "app/setup.h"
#include "app/startup_hints.h"
#include "shell/gtk_shell.h"
#include "platform/paths.h"

namespace zelk::app {
namespace {

// Tests start the app with this flag so that WebKitWebDriver may drive the window.
constexpr std::string_view kAutomationFlag = "--automation";

shell::ShellOptions shell_options(int argc, char** argv) {
    shell::ShellOptions options;
    for (int i = 1; i < argc; ++i)
        if (argv[i] == kAutomationFlag) options.automation = true;
    return options;
}

}  // namespace

int run(int argc, char** argv) {
    base::install_panic_hook();
    base::init_logging({.log_dir = platform::log_dir()});

    auto context = shell::build_context_on_large_stack([] { return shell::build_context(shell::embedded_assets()); });
    if (!context) {
        std::cerr << "creating the generated application context panicked\n";
        return kExitContextPanicked;
    }

    commands::AppState state = make_desktop_state(*context);
    const commands::Dispatcher dispatcher = build_dispatcher();
    std::shared_ptr<shell::Shell> shell;
    shell::ShellCallbacks callbacks{
        .setup = [&state] { return setup_app(state); },
        .close_requested = [&state] { activation::deactivate_on_close_requested(state.registry.get()); },
        .second_launch =
            [&state, &shell](const std::vector<std::string>& args, const std::string& cwd) {
                forward_font_open_request(state.app, args, cwd, [&shell] { shell::present_main_window(*shell); });
            },
    };
    auto built = shell::build_shell(*context, state, dispatcher, std::move(callbacks), shell_options(argc, argv));
    if (!built.ok()) {
        auto text = built.error().display();
        base::log_error(base::kAppTarget, "{} failed to run: {}", base::kProductName, text);
        if (auto hint = startup_hint(text)) base::log_error(base::kAppTarget, "{}", *hint);
        base::flush_logs();
        return kExitBuildFailed;
    }
    shell = std::move(built.value());
    int code = shell::run_shell(*shell, argc, argv);
    shell.reset();
    base::flush_logs();
    return code;
}

}  // namespace zelk::app
