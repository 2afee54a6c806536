#pragma once
// Texts kept in the desktop keyring through the Secret Service. The keyring is never unlocked
// from here: a prompt would block a headless session.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace zelk::platform {

// What the default keyring answered for a name. Not `reachable`: there is no Secret Service or
// no default keyring, `why` says which, and nothing can be read from or stored in it now.
struct KeyringText {
    bool reachable = false;
    std::optional<std::string> text;  // reachable: the stored text, nullopt when none
    std::string why;
};

// The text stored under `name` by this program in the default keyring. Fails when the keyring
// is there but cannot answer (locked, or its search or item failed): it may hold the text.
Result<KeyringText> keyring_lookup(std::string_view name);
// Stores or replaces the text under `name` in the default keyring, shown there as `label`.
Status keyring_store(std::string_view name, std::string_view label, std::string_view secret);

}  // namespace zelk::platform
