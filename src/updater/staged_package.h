#pragma once
// A downloaded update package, written to a hidden temporary file beside the executable it is
// to replace (one folder, so the final rename is atomic) and hashed as it arrives. The file is
// removed again unless it was installed.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "updater/minisign.h"

namespace zelk::updater {

class StagedPackage {
public:
    // Errors: "update cannot replace <executable>: <reason>".
    static Result<StagedPackage> create(const std::filesystem::path& executable);
    StagedPackage(StagedPackage&& other) noexcept;
    StagedPackage& operator=(StagedPackage&&) = delete;
    ~StagedPackage();

    Status append(std::string_view bytes);
    std::uint64_t size() const { return size_; }
    // Ends the writing: the digest of everything appended.
    Result<Blake2bDigest> finish();
    // Makes the finished file executable and renames it over the executable; the running
    // program keeps its old file.
    Status install();

private:
    StagedPackage(std::filesystem::path executable, std::filesystem::path path, int fd);
    AppError cannot_replace(int err) const;

    std::filesystem::path executable_;
    std::filesystem::path path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    Blake2b512 hash_;
};

// Ends the writing and checks the package against its signature (base64 of the .minisig file).
Status verify_package(StagedPackage& package, std::string_view signature, const MinisignKey& key);

}  // namespace zelk::updater
