#pragma once
// An X display of its own with a window manager, for tests of what only a managed window does
// (minimise, maximise, moving by drag). The shared test display has no window manager, and
// only one may run on a display, so the window-control tests cannot use it.
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {

class ManagedDisplay {
public:
    ManagedDisplay() {
        // Xvfb picks a free display number and writes it to fd 3 once it accepts clients.
        const auto number_file = (tmp_ / "display").string();
        auto xvfb = run_process({"/bin/sh", "-c",
                                 "Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 3>'" + number_file +
                                     "' >/dev/null 2>&1 </dev/null & echo $!"});
        xvfb_pid_ = pid_of(xvfb.out);
        for (int i = 0; i < 600 && name_.empty(); ++i) {
            std::ifstream file(number_file);
            std::string number;
            if (std::getline(file, number) && !number.empty()) name_ = ":" + number;
            else std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (name_.empty()) return;
        auto wm = run_process({"/bin/sh", "-c", "openbox --sm-disable </dev/null >/dev/null 2>&1 & echo $!"},
                              {{"DISPLAY", name_}, {"HOME", tmp_.path().string()}});
        wm_pid_ = pid_of(wm.out);
        // The manager announces itself on the root window once it manages.
        for (int i = 0; i < 600 && !managed_; ++i) {
            auto r = run_process({"/usr/bin/xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, {{"DISPLAY", name_}});
            managed_ = r.exit_code == 0 && r.out.find("window id #") != std::string::npos;
            if (!managed_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~ManagedDisplay() {
        if (wm_pid_ > 0) kill(wm_pid_, SIGTERM);
        if (xvfb_pid_ > 0) kill(xvfb_pid_, SIGTERM);
    }
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    bool ok() const { return managed_; }
    // The DISPLAY value, e.g. ":7".
    const std::string& name() const { return name_; }

    // Runs an X client on this display.
    ProcessResult run(const std::vector<std::string>& argv) const { return run_process(argv, {{"DISPLAY", name_}}); }

private:
    static pid_t pid_of(const std::string& text) {
        try {
            return static_cast<pid_t>(std::stol(text));
        } catch (...) {
            return -1;
        }
    }

    TempDir tmp_;
    std::string name_;
    pid_t xvfb_pid_ = -1;
    pid_t wm_pid_ = -1;
    bool managed_ = false;
};

}  // namespace zelk::test
