#pragma once
// The per-user key that seals secrets kept in the catalog. It lives in the desktop keyring
// when one is open; without one (headless, CI) in a file of the config folder readable by the
// user alone. One info line per process says which store is used.
#include <filesystem>

#include "base/error.h"
#include "security/secret_box.h"

namespace zelk::platform {

enum class SecretKeyStore { Keyring, File };

struct StoredSecretKey {
    security::SecretKey key;
    SecretKeyStore store;
};

// The key, created on first need. A key found in the file while the keyring has none moves
// into the keyring, so that values sealed without a keyring still open once one appears. A
// keyring that is there but locked fails the call when no key file exists, since the key may be
// inside it; no second key is made.
Result<StoredSecretKey> user_secret_key();
// <config folder>/secret-key
std::filesystem::path secret_key_file();

}  // namespace zelk::platform
