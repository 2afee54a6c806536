#include "platform/font_change.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace zelk::platform {
namespace {

// Puts a stand-in fc-cache first on PATH that appends its argument to a log, then runs `tail`.
class FakeFcCache {
public:
    explicit FakeFcCache(const std::string& tail) {
        auto script = dir_ / "fc-cache";
        std::ofstream(script) << "#!/bin/sh\necho \"$1\" >> " << log().string() << "\n" << tail << "\n";
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        old_path_ = path ? path : "";
        setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
    }
    ~FakeFcCache() { setenv("PATH", old_path_.c_str(), 1); }
    std::filesystem::path log() const { return dir_ / "calls.log"; }
    std::vector<std::string> calls() const {
        std::ifstream in(log());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    test::TempDir dir_;
    std::string old_path_;
};

TEST(FontChange, RefreshesTheChangedFolderOncePerBatch) {
    FakeFcCache fake("exit 0");
    broadcast_font_change("/fonts/a");
    {
        FontChangeBatch outer;
        broadcast_font_change("/fonts/b");
        {
            FontChangeBatch inner;
            broadcast_font_change("/fonts/b");
            broadcast_font_change("/fonts/c");
        }
        EXPECT_EQ(fake.calls().size(), 1u);
        broadcast_font_change("/fonts/b");
    }
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{"/fonts/a", "/fonts/b", "/fonts/c"}));
}

TEST(FontChange, AHangingRefreshIsCutOff) {
    FakeFcCache fake("sleep 600");
    broadcast_font_change("/fonts/slow", std::chrono::milliseconds(200));
    EXPECT_EQ(fake.calls(), std::vector<std::string>{"/fonts/slow"});
}

TEST(FontChange, MissingToolIsIgnoredAndLaterRefreshesStillRun) {
    const char* path = std::getenv("PATH");
    std::string old = path ? path : "";
    setenv("PATH", "/nonexistent", 1);
    broadcast_font_change("/fonts/x");
    {
        FontChangeBatch batch;
        broadcast_font_change("/fonts/y");
    }
    setenv("PATH", old.c_str(), 1);
    // Nothing of the failed refreshes is left over: the next ones run, each once.
    FakeFcCache fake("exit 0");
    broadcast_font_change("/fonts/x");
    {
        FontChangeBatch batch;
        broadcast_font_change("/fonts/y");
    }
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{"/fonts/x", "/fonts/y"}));
}

}  // namespace
}  // namespace zelk::platform
