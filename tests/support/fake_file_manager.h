#pragma once
// A stand-in for the desktop file manager on the session bus: it owns
// org.freedesktop.FileManager1 and records every call it is asked to do.
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

namespace zelk::test {

struct FileManagerCall {
    std::string method;
    std::vector<std::string> uris;
};

class FakeFileManager {
public:
    // Connects to the bus at `bus_address`; check started() before use.
    explicit FakeFileManager(const std::string& bus_address);
    ~FakeFileManager();
    FakeFileManager(const FakeFileManager&) = delete;
    FakeFileManager& operator=(const FakeFileManager&) = delete;

    bool started() const { return started_; }
    const std::string& failure() const { return failure_; }
    std::vector<FileManagerCall> calls() const;

private:
    void serve(const std::string& bus_address);
    static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                               GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

    GMainContext* context_ = nullptr;
    GMainLoop* loop_ = nullptr;
    GDBusConnection* connection_ = nullptr;
    bool started_ = false;
    std::string failure_;
    mutable std::mutex mutex_;
    std::vector<FileManagerCall> calls_;
    std::thread thread_;
};

}  // namespace zelk::test
