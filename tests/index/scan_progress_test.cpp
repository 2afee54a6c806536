#include "index/scan_progress.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelk::index {
namespace {

TEST(ScanProgress, KeysInOrder) {
    EXPECT_EQ(to_json(ScanProgress{3, 0, 0, 10, "/f/a.ttf"}).dump(),
              R"({"scanned":3,"added":0,"updated":0,"total":10,"currentPath":"/f/a.ttf"})");
    EXPECT_EQ(to_json(ScanProgress{0, 0, 0, std::nullopt, ""}).dump(),
              R"({"scanned":0,"added":0,"updated":0,"total":null,"currentPath":""})");
    EXPECT_EQ(to_json(ScanResult{4, 5, 0, 0}).dump(), R"({"total":4,"added":5,"updated":0,"failed":0,"firstFailed":null,"missingSources":[]})");
    EXPECT_EQ(to_json(ScanResult{4, 5, 0, 2, "/f/bad.ttf"}).dump(),
              R"({"total":4,"added":5,"updated":0,"failed":2,"firstFailed":"/f/bad.ttf","missingSources":[]})");
    EXPECT_EQ(to_json(ScanResult{0, 0, 0, 0, "", {"/media/usb/Fonts", "/mnt/b"}}).dump(),
              R"({"total":0,"added":0,"updated":0,"failed":0,"firstFailed":null,"missingSources":["/media/usb/Fonts","/mnt/b"]})");
}

struct ThrowingSink final : platform::EventSink {
    int calls = 0;
    void emit(std::string_view, const Json&) override {
        ++calls;
        throw std::runtime_error("window gone");
    }
};

TEST(ScanProgress, DeliveryFailureIsIgnored) {
    platform::AppHandle app;
    auto sink = std::make_shared<ThrowingSink>();
    app.events = sink;
    emit_scan_progress(app, ScanProgress{});
    EXPECT_EQ(sink->calls, 1);
    app.events = nullptr;
    emit_scan_progress(app, ScanProgress{});
}

}  // namespace
}  // namespace zelk::index
