#include "index/vault.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <fmt/format.h>

#include "base/sha256.h"
#include "base/temp_prefix.h"
#include "base/utf8.h"

namespace zelk::index {
namespace {

// Past this many same-named fonts something is wrong with the folder, not with the font.
constexpr int kMaxNameAttempts = 10000;

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A temporary copy that is removed unless it was renamed into place.
struct TempCopy {
    fs::path path;
    bool kept = false;
    ~TempCopy() {
        if (!path.empty() && !kept) ::unlink(path.c_str());
    }
};

fs::path numbered_name(const std::string& file_name, int n) {
    if (n == 1) return file_name;
    fs::path p(file_name);
    return fmt::format("{} ({}){}", p.stem().native(), n, p.extension().native());
}

// Copies into a fresh hidden file in `dir`, flushed to disk; answers the digest of what was copied.
Result<std::string> write_temp_copy(const fs::path& source, const fs::path& dir, TempCopy& temp) {
    Fd in{::open(source.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) return AppError::io_errno_at(base::lossy_utf8(source.native()), errno);
    // No font extension: the scan never takes a half-written file for a font.
    std::string pattern = (dir / (std::string(base::kTempPrefix) + "XXXXXX")).native();
    Fd out{::mkostemp(pattern.data(), O_CLOEXEC)};
    if (out.fd < 0) return AppError::io_errno_at(base::lossy_utf8(dir.native()), errno);
    temp.path = pattern;
    ::fchmod(out.fd, 0644);

    base::Sha256 sha;
    std::vector<std::uint8_t> chunk(1 << 20);
    for (;;) {
        ssize_t n = ::read(in.fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return AppError::io_errno_at(base::lossy_utf8(source.native()), errno);
        if (n == 0) break;
        sha.update({chunk.data(), static_cast<size_t>(n)});
        for (ssize_t off = 0; off < n;) {
            ssize_t w = ::write(out.fd, chunk.data() + off, static_cast<size_t>(n - off));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) return AppError::io_errno_at(base::lossy_utf8(temp.path.native()), errno);
            off += w;
        }
    }
    if (::fsync(out.fd) != 0) return AppError::io_errno_at(base::lossy_utf8(temp.path.native()), errno);
    return sha.hex();
}

// Moves the temporary file to `dest` unless something already sits there.
Result<bool> rename_no_replace(const fs::path& from, const fs::path& dest) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, dest.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) return AppError::io_errno_at(base::lossy_utf8(dest.native()), errno);
    // File systems without the flag: a hard link refuses an existing name just as well.
    if (::link(from.c_str(), dest.c_str()) != 0) {
        if (errno == EEXIST) return false;
        return AppError::io_errno_at(base::lossy_utf8(dest.native()), errno);
    }
    ::unlink(from.c_str());
    return true;
}

bool holds_font(const fs::path& candidate, const std::string& sha256) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(candidate, ec))) return false;
    auto digest = base::file_sha256_hex(candidate);
    return digest.ok() && digest.value() == sha256;
}

}  // namespace

Result<fs::path> vault_folder(const platform::AppHandle& app) {
    if (!app.app_data_dir.ok()) {
        return AppError::message("app data dir unavailable: " + app.app_data_dir.error().display());
    }
    fs::path dir = app.app_data_dir.value() / "vault";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return AppError::io_at(base::lossy_utf8(dir.native()), ec);
    return dir;
}

Result<std::string> vault_dir(const platform::AppHandle& app) {
    ZELK_TRY(auto dir, vault_folder(app));
    return base::lossy_utf8(dir.native());
}

Result<fs::path> copy_font_into_vault(const fs::path& vault, const fs::path& source, const std::string& file_name,
                                      const std::string& sha256) {
    TempCopy temp;
    for (int n = 1; n <= kMaxNameAttempts; ++n) {
        fs::path dest = vault / numbered_name(file_name, n);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(dest, ec))) {
            if (holds_font(dest, sha256)) return dest;
            continue;
        }
        if (temp.path.empty()) {
            ZELK_TRY(auto copied_sha, write_temp_copy(source, vault, temp));
            if (copied_sha != sha256) {
                return AppError::message("font file changed since it was indexed: " + base::lossy_utf8(source.native()));
            }
        }
        ZELK_TRY(bool moved, rename_no_replace(temp.path, dest));
        if (moved) {
            temp.kept = true;
            return dest;
        }
        // The name was taken between our look and the rename.
        if (holds_font(dest, sha256)) return dest;
    }
    return AppError::message(fmt::format("no free name for {} in the vault", file_name));
}

}  // namespace zelk::index
