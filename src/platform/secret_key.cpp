#include "platform/secret_key.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <optional>

#include "base/logging.h"
#include "base/unique_fd.h"
#include "platform/atomic_file.h"
#include "platform/keyring.h"
#include "platform/paths.h"

namespace zelk::platform {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "zelk_app_lib::platform";
constexpr std::string_view kKeyringName = "settings-key";
constexpr std::string_view kKeyringLabel = "ZELK settings key";

// A copy left readable by others is narrowed before use, through its own descriptor. Anything but
// a regular file in the key's place (a link planted there) is refused: neither read nor changed.
Status narrow_key_file(const fs::path& file) {
    base::UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd && errno == ENOENT) return base::ok_status();
    if ((!fd && errno == ELOOP) || (fd && ::fstat(fd.get(), &st) == 0 && !S_ISREG(st.st_mode))) {
        return AppError::message("the secret key file " + file.string() + " is not a regular file");
    }
    if (!fd) return AppError::io_errno_at(file.string(), errno);
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) return AppError::io_errno_at(file.string(), errno);
    return base::ok_status();
}

Result<std::optional<security::SecretKey>> read_key_file(const fs::path& file) {
    ZELK_CHECK(narrow_key_file(file));
    std::error_code ec;
    std::string text = read_whole_file(file, ec);
    if (ec == std::errc::no_such_file_or_directory) return std::optional<security::SecretKey>();
    if (ec) return AppError::io_at(file.string(), ec);
    auto key = security::secret_key_from_text(text);
    if (!key.ok()) return AppError::message("the secret key file " + file.string() + " is damaged");
    return std::optional<security::SecretKey>(*key);
}

Result<security::SecretKey> key_file_key(const fs::path& file, const std::optional<security::SecretKey>& found) {
    if (found) return *found;
    ZELK_TRY(auto key, security::random_secret_key());
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (auto err = create_private_file(file, security::secret_key_text(key))) {
        if (err != std::errc::file_exists) return AppError::io_at(file.string(), err);
        // Another process wrote it first: its key is the one.
        ZELK_TRY(auto theirs, read_key_file(file));
        if (!theirs) return AppError::io_at(file.string(), std::make_error_code(std::errc::no_such_file_or_directory));
        return *theirs;
    }
    return key;
}

void log_store_once(SecretKeyStore store, const fs::path& file, std::string_view why) {
    static std::atomic<int> logged{-1};
    if (logged.exchange(static_cast<int>(store)) == static_cast<int>(store)) return;
    if (store == SecretKeyStore::Keyring) base::log_info(kTarget, "settings key kept in the desktop keyring");
    else base::log_info(kTarget, "settings key kept in the file {} ({})", file.string(), why);
}

}  // namespace

fs::path secret_key_file() { return config_dir() / "secret-key"; }

Result<StoredSecretKey> user_secret_key() {
    const fs::path file = secret_key_file();
    auto in_keyring = keyring_lookup(kKeyringName);
    if (in_keyring.ok() && in_keyring->text) {
        auto key = security::secret_key_from_text(*in_keyring->text);
        if (!key.ok()) return AppError::message("the settings key in the desktop keyring is damaged");
        log_store_once(SecretKeyStore::Keyring, file, "");
        return StoredSecretKey{*key, SecretKeyStore::Keyring};
    }
    ZELK_TRY(auto in_file, read_key_file(file));
    if (!in_keyring.ok()) {
        // A file key never reached the keyring, so it is the one in use. Without it, the key may
        // sit in the keyring that cannot answer: a new key would leave everything sealed under the
        // old one unreadable.
        if (!in_file) {
            return AppError::message("the settings key cannot be read: " + in_keyring.error().display() +
                                     "; unlock it and try again");
        }
        log_store_once(SecretKeyStore::File, file, in_keyring.error().display());
        return StoredSecretKey{*in_file, SecretKeyStore::File};
    }
    std::string why = in_keyring->why;
    if (in_keyring->reachable) {
        security::SecretKey key{};
        if (in_file) {
            key = *in_file;
        } else {
            ZELK_TRY(key, security::random_secret_key());
        }
        auto stored = keyring_store(kKeyringName, kKeyringLabel, security::secret_key_text(key));
        if (stored.ok()) {
            if (in_file) {
                std::error_code ec;
                fs::remove(file, ec);
            }
            log_store_once(SecretKeyStore::Keyring, file, "");
            return StoredSecretKey{key, SecretKeyStore::Keyring};
        }
        why = stored.error().display();
    }
    ZELK_TRY(auto key, key_file_key(file, in_file));
    log_store_once(SecretKeyStore::File, file, why);
    return StoredSecretKey{key, SecretKeyStore::File};
}

}  // namespace zelk::platform
