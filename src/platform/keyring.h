#pragma once
// Texts kept in the desktop keyring through the Secret Service. The keyring is never unlocked
// from here: a prompt would block a headless session, so a missing, locked or unreachable
// keyring is an error naming why, and the caller keeps its secret elsewhere.
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace zelk::platform {

// The text stored under `name` by this program in the default keyring, nullopt when none.
Result<std::optional<std::string>> keyring_lookup(std::string_view name);
// Stores or replaces the text under `name` in the default keyring, shown there as `label`.
Status keyring_store(std::string_view name, std::string_view label, std::string_view secret);

}  // namespace zelk::platform
