// Developer and test driver: runs commands through the real dispatcher without a window.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include "app/cli_parse.h"
#include "app/command_table.h"
#include "app/headless.h"
#include "base/bounded_json.h"
#include "base/logging.h"
#include "base/panic.h"
#include "shell/context.h"
#include "shell/csp.h"
#include "shell/embedded_assets.h"
#include "shell/bridge_script.h"

namespace {

class StderrEvents final : public zelk::platform::EventSink {
public:
    void emit(std::string_view name, const zelk::Json& payload) override {
        std::lock_guard lock(mutex_);
        std::cerr << "event " << name << ' '
                  << payload.dump(-1, ' ', false, zelk::Json::error_handler_t::replace) << std::endl;
    }

private:
    std::mutex mutex_;
};

int usage() {
    std::cerr << "usage: zelk-cli --data-dir DIR [--connect-to HOST:PORT:HOST:PORT]... [--cacert FILE] invoke NAME 'JSON'|-\n"
                 "       zelk-cli parse FILE\n"
                 "       zelk-cli document [PATH]\n"
                 "       zelk-cli bridge-script\n"
                 "       zelk-cli commands\n";
    return 2;
}

// In large slices: a payload may carry a file's contents.
std::string read_standard_input() {
    std::string text;
    struct stat st{};
    if (::fstat(0, &st) == 0 && S_ISREG(st.st_mode)) text.reserve(static_cast<std::size_t>(st.st_size));
    char slice[1 << 16];
    for (;;) {
        const ssize_t n = ::read(0, slice, sizeof slice);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return text;
        text.append(slice, static_cast<std::size_t>(n));
    }
}

int invoke(const std::filesystem::path& data_dir, const zelk::security::Transport& transport, const std::string& name,
           std::string payload_text) {
    zelk::base::init_logging({.log_dir = data_dir / "logs", .to_stdout = false});
    auto payload = zelk::base::parse_command_payload(payload_text);
    // A file's contents may ride in it: not held twice while the command runs.
    std::string().swap(payload_text);
    if (!payload.ok()) {
        std::cerr << "invalid JSON payload: " << payload.error().display() << '\n';
        return 1;
    }
    auto state = zelk::app::make_headless_state(data_dir, std::make_shared<StderrEvents>());
    if (!state.ok()) {
        std::cerr << state.error().display() << '\n';
        return 1;
    }
    state.value().app.transport = transport;
    auto dispatcher = zelk::app::build_dispatcher();
    auto reply = dispatcher.invoke(name, payload.value(), state.value());
    if (!reply.ok) {
        std::cerr << reply.error_text << '\n';
        return 1;
    }
    std::cout << reply.json << '\n';
    return 0;
}

// The embedded document at PATH as the window receives it: {"html", "policy"}, so that test
// servers send the very policy the shell sends.
int document(const std::string& path) {
    const auto& assets = zelk::shell::embedded_assets();
    auto context = zelk::shell::build_context(assets);
    auto resolved = zelk::shell::resolve_asset(assets, path);
    if (!resolved) {
        std::cerr << "no document at " << path << '\n';
        return 1;
    }
    auto doc = zelk::shell::complete_document(std::move(resolved->bytes),
                                            context.settings.security.content_security_policy,
                                            assets.hash_sources(resolved->path), zelk::shell::random_nonce);
    std::cout << zelk::Json{{"html", doc.html}, {"policy", doc.policy}}.dump(-1, ' ', false,
                                                                            zelk::Json::error_handler_t::replace)
              << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    zelk::base::install_panic_hook();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path data_dir;
    // Sends service hosts elsewhere (a local test server) and trusts its CA; for tests and benchmarks.
    zelk::security::Transport transport;
    size_t i = 0;
    while (i + 1 < args.size() && args[i].starts_with("--")) {
        if (args[i] == "--data-dir") data_dir = args[i + 1];
        else if (args[i] == "--connect-to") transport.connect_to.push_back(args[i + 1]);
        else if (args[i] == "--cacert") transport.ca_file = args[i + 1];
        else return usage();
        i += 2;
    }
    if (i < args.size() && args[i] == "parse") {
        if (i + 2 != args.size()) return usage();
        return zelk::app::run_parse(args[i + 1], std::cout, std::cerr);
    }
    // The script the window injects before any page script, for browser tests of its behaviour.
    if (i + 1 == args.size() && args[i] == "bridge-script") {
        std::cout << zelk::shell::bridge_script();
        return 0;
    }
    // The names the dispatcher answers, sorted, one a line: tests hold the page's declaration to them.
    if (i + 1 == args.size() && args[i] == "commands") {
        auto names = zelk::app::build_dispatcher().names();
        std::sort(names.begin(), names.end());
        for (const auto& name : names) std::cout << name << '\n';
        return 0;
    }
    if (i < args.size() && args[i] == "document") {
        if (i + 2 < args.size()) return usage();
        return document(i + 1 < args.size() ? args[i + 1] : "/index.html");
    }
    if (i < args.size() && args[i] == "invoke") {
        if (data_dir.empty() || i + 1 >= args.size()) return usage();
        std::string payload = i + 2 < args.size() ? args[i + 2] : "{}";
        // "-": the payload comes on standard input, which has no size limit an argument has.
        if (payload == "-") payload = read_standard_input();
        return invoke(data_dir, transport, args[i + 1], std::move(payload));
    }
    return usage();
}
