#pragma once
// A session bus of its own for one GUI test, so that tests launching the single-instance app
// can run side by side without finding each other's window.
#include <signal.h>
#include <sys/types.h>

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/process.h"

namespace zelk::test {

class PrivateSessionBus {
public:
    PrivateSessionBus() {
        // The daemon keeps whatever outputs it inherits, so its lines go through a file.
        char name[] = "/tmp/zelk-bus-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return;
        close(fd);
        run_process({"/bin/sh", "-c",
                     std::string("exec /usr/bin/dbus-daemon --session --fork --print-address=1 --print-pid=1 >") +
                         name + " 2>/dev/null </dev/null"});
        std::ifstream file(name);
        std::stringstream text;
        text << file.rdbuf();
        unlink(name);
        std::istringstream lines(text.str());
        std::string pid;
        std::getline(lines, address_);
        std::getline(lines, pid);
        if (!pid.empty()) pid_ = static_cast<pid_t>(std::stol(pid));
    }
    ~PrivateSessionBus() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    bool ok() const { return pid_ > 0 && !address_.empty(); }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

}  // namespace zelk::test
