#pragma once
// Secrets kept at rest in the catalog: AES-256-GCM under a per-user key, a fresh random nonce
// each time, written as a versioned prefix and base64 so a sealed value is told from a clear one.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace zelk::security {

using SecretKey = std::array<std::uint8_t, 32>;

inline constexpr std::string_view kSealedPrefix = "zelk-sealed:v1:";

Result<SecretKey> random_secret_key();
// The key as base64 text, the form the keyring and the key file hold.
std::string secret_key_text(const SecretKey& key);
Result<SecretKey> secret_key_from_text(std::string_view text);

bool is_sealed(std::string_view stored);
// `context` (the setting's name) is bound into the tag: a value moved under another name does
// not open.
Result<std::string> seal_secret(const SecretKey& key, std::string_view context, std::string_view clear);
// Errors name `context` and never quote the stored text.
Result<std::string> open_secret(const SecretKey& key, std::string_view context, std::string_view sealed);

}  // namespace zelk::security
