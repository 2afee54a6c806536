#pragma once
// A small tmpfs for full-disk tests, mounted in a mount namespace of the calling thread's own:
// no other process sees it, and it goes with the test process even if the test dies. Children
// started from the calling thread (zelk-cli) see it. Needs the rights to mount (CI runs as root);
// `mounted()` is false without them.
#include <cstddef>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace zelk::test {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Why it is not mounted.
    const std::string& failure() const { return failure_; }
    const std::filesystem::path& path() const { return mount_.path(); }
    std::filesystem::path operator/(const std::string& leaf) const { return mount_ / leaf; }

    // Takes every free byte but `leave` with a filler file; empty() gives them back.
    void fill(std::size_t leave = 0);
    void empty();

private:
    TempDir mount_;
    bool mounted_ = false;
    std::string failure_;
};

// A read-only view of one file in place (a bind mount), so that even root cannot write it.
// Lives in the same private mount namespace as SmallDisk.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& file);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    bool made() const { return made_; }
    const std::string& failure() const { return failure_; }

private:
    std::filesystem::path file_;
    bool made_ = false;
    std::string failure_;
};

}  // namespace zelk::test
