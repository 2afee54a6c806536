#include "support/private_bus.h"

#include <signal.h>

#include <sstream>

#include "support/process.h"

namespace zelk::test {

PrivateBus::PrivateBus() {
    // The forked daemon keeps standard error; it must not hold the capture pipe open.
    auto r = run_process(
        {"/bin/sh", "-c", "exec /usr/bin/dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null"});
    if (r.exit_code != 0) return;
    std::istringstream lines(r.out);
    std::string pid;
    std::getline(lines, address_);
    std::getline(lines, pid);
    if (!pid.empty()) pid_ = static_cast<pid_t>(std::stol(pid));
}

PrivateBus::~PrivateBus() {
    if (pid_ > 0) kill(pid_, SIGTERM);
}

}  // namespace zelk::test
