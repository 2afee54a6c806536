#include "platform/font_change.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace zelk::platform {
namespace {

struct PendingBroadcasts {
    int depth = 0;
    std::set<std::filesystem::path> folders;
};
thread_local PendingBroadcasts t_pending;

void refresh_cache(const std::filesystem::path& folder, std::chrono::milliseconds timeout) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string dir = folder.string();
    char* argv[] = {const_cast<char*>("fc-cache"), dir.data(), nullptr};
    // Its own process group, so that a cut-off refresh leaves nothing running behind it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "fc-cache", &actions, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return;

    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

void broadcast_font_change(const std::filesystem::path& folder, std::chrono::milliseconds timeout) {
    if (t_pending.depth > 0) {
        t_pending.folders.insert(folder);
        return;
    }
    refresh_cache(folder, timeout);
}

FontChangeBatch::FontChangeBatch() { ++t_pending.depth; }

FontChangeBatch::~FontChangeBatch() {
    if (--t_pending.depth > 0) return;
    auto folders = std::move(t_pending.folders);
    t_pending.folders.clear();
    for (const auto& folder : folders) refresh_cache(folder, kFontChangeTimeout);
}

}  // namespace zelk::platform
