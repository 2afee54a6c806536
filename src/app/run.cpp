/*
 * Takes the desktop program from start to exit code: panic hook and logging, then the context, the
 * state, the dispatcher and the shell, and last the hand-over to run_shell. The callbacks given to
 * the shell capture locals of run by reference, so those locals must live as long as the shell can
 * call back. Start-up work is left to setup_app, which the shell reaches through the setup
 * callback.
 */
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
#include "security/https_client.h"
#include "tray/install.h"
#include "tray/refresh.h"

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

// Under automation only, as zelk-cli takes them: service hosts sent to a local test server
// whose CA is trusted, so window tests install fonts without leaving the machine.
void apply_test_transport(int argc, char** argv, security::Transport& transport) {
    // The loop stops one short of the end, so a flag in last place, which has no value, is
    // ignored. Taking a value also steps over it, so it is not read as a flag itself. Each
    // --connect-to adds an entry, while a later --cacert replaces an earlier one.
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--connect-to") transport.connect_to.emplace_back(argv[++i]);
        else if (flag == "--cacert") transport.ca_file = argv[++i];
    }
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
    const shell::ShellOptions options = shell_options(argc, argv);
    if (options.automation) apply_test_transport(argc, argv, state.app.transport);
    const commands::Dispatcher dispatcher = build_dispatcher();
    // Both pointers start out null. The lambdas below capture shell by reference and read it when
    // they fire, so it has to be filled before one of them dereferences it.
    std::shared_ptr<shell::Shell> shell;
    std::shared_ptr<tray::TrayIndicator> tray_icon;
    auto install_tray = [&]() -> Status {
        const tray::TrayShell tray_shell{
            .show_main_window = [&shell] { shell::present_main_window(*shell); },
            .exit_app = [&shell](int code) { shell::quit_shell(*shell, code); },
            .icon_rgba = context->default_window_icon,
            .icon_size = shell::kIconSize,
        };
        // The catalog and the registry are read when this lambda runs, not when it is made:
        // setup_app stores both before it calls the tray step.
        ZELK_TRY(tray_icon, tray::install(state.db, state.registry, tray_shell));
        return base::ok_status();
    };
    shell::ShellCallbacks callbacks{
        .setup = [&state, &install_tray] { return setup_app(state, install_tray); },
        .close_requested = [&state] { activation::deactivate_on_close_requested(state.registry.get()); },
        .second_launch =
            [&state, &shell](const std::vector<std::string>& args, const std::string& cwd) {
                forward_font_open_request(state.app, args, cwd, [&shell] { shell::present_main_window(*shell); });
            },
    };
    auto built = shell::build_shell(*context, state, dispatcher, std::move(callbacks), options);
    if (!built.ok()) {
        auto text = built.error().display();
        base::log_error(base::kAppTarget, "{} failed to run: {}", base::kProductName, text);
        if (auto hint = startup_hint(text)) base::log_error(base::kAppTarget, "{}", *hint);
        base::flush_logs();
        return kExitBuildFailed;
    }
    shell = std::move(built.value());
    int code = shell::run_shell(*shell, argc, argv);
    // The hook is cleared first, so that no later refresh is sent to a tray being taken down. The
    // tray goes before the shell because its callbacks dereference the shell pointer.
    tray::set_refresh_hook({});
    tray_icon.reset();
    shell.reset();
    base::flush_logs();
    return code;
}

}  // namespace zelk::app
