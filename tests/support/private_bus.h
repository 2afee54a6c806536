#pragma once
// A D-Bus session bus of the test's own, so that nothing reaches a desktop session and
// parallel tests never compete for a bus name.
#include <string>
#include <sys/types.h>

namespace zelk::test {

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool started() const { return pid_ > 0 && !address_.empty(); }
    const std::string& address() const { return address_; }

private:
    std::string address_;
    pid_t pid_ = -1;
};

}  // namespace zelk::test
