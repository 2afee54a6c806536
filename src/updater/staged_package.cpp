/*
 * create() opens an empty temporary file, append() feeds each chunk to the hash and the file,
 * finish() closes it and yields the digest, and install() renames it into place, in that order.
 * The object owns the descriptor and the file: `fd_` below zero means already closed, and an empty
 * `path_` means no file to delete.
 */
#include "updater/staged_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "base/temp_prefix.h"

namespace zelk::updater {

StagedPackage::StagedPackage(std::filesystem::path executable, std::filesystem::path path, int fd)
    : executable_(std::move(executable)), path_(std::move(path)), fd_(fd) {}

StagedPackage::StagedPackage(StagedPackage&& other) noexcept
    : executable_(std::move(other.executable_)),
      path_(std::move(other.path_)),
      fd_(other.fd_),
      size_(other.size_),
      hash_(std::move(other.hash_)) {
    // A moved-from path has an unspecified value, so it is cleared by hand; otherwise the old
    // object's destructor could close and delete what the new one now owns.
    other.fd_ = -1;
    other.path_.clear();
}

StagedPackage::~StagedPackage() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
}

AppError StagedPackage::cannot_replace(int err) const {
    return AppError::message(fmt::format("update cannot replace {}: {}", executable_.string(), std::strerror(err)));
}

Result<StagedPackage> StagedPackage::create(const std::filesystem::path& executable) {
    std::string pattern = (executable.parent_path() / (std::string(base::kTempPrefix) + "XXXXXX")).string();
    // mkostemp fills in the X's in place, so it needs a writable, zero-terminated copy; the chosen
    // name is read back from it.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return AppError::message(fmt::format("update cannot replace {}: {}", executable.string(), std::strerror(errno)));
    return StagedPackage(executable, std::filesystem::path(name.data()), fd);
}

Status StagedPackage::append(std::string_view bytes) {
    hash_.update(bytes);
    size_ += bytes.size();
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return cannot_replace(errno);
        // write() may take less than it was given: if 1000 of 4096 bytes go in, the other 3096 go
        // round again.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return base::ok_status();
}

Result<Blake2bDigest> StagedPackage::finish() {
    int err = ::fsync(fd_) == 0 ? 0 : errno;
    // The descriptor is closed even when fsync failed, and the first error is the one reported.
    if (::close(fd_) != 0 && err == 0) err = errno;
    fd_ = -1;
    if (err != 0) return cannot_replace(err);
    return hash_.finish();
}

Status StagedPackage::install() {
    // mkostemp creates the file without execute permission, so the mode is set before the rename
    // makes it visible under the executable's name.
    if (::chmod(path_.c_str(), 0755) != 0 || ::rename(path_.c_str(), executable_.c_str()) != 0) return cannot_replace(errno);
    path_.clear();
    // The rename itself reaches the disk with its folder.
    int dir = ::open(executable_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return base::ok_status();
}

Status verify_package(StagedPackage& package, std::string_view signature, const MinisignKey& key) {
    ZELK_TRY(auto digest, package.finish());
    ZELK_TRY(auto parsed, parse_minisign_signature(signature));
    return verify_signature(key, parsed, digest);
}

}  // namespace zelk::updater
