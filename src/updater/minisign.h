#pragma once
// Minisign public keys and signatures, and checking a signature made over the BLAKE2b-512
// digest of a file (the prehashed form). Both arrive as base64 of the key or signature file.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"

namespace zelk::updater {

using KeyId = std::array<std::uint8_t, 8>;
using Blake2bDigest = std::array<std::uint8_t, 64>;

struct MinisignKey {
    KeyId key_id{};
    std::array<std::uint8_t, 32> public_key{};
};

struct MinisignSignature {
    bool prehashed = false;
    KeyId key_id{};
    std::array<std::uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<std::uint8_t, 64> global_signature{};  // over `signature` and `trusted_comment`
};

Result<MinisignKey> parse_minisign_key(std::string_view encoded);
Result<MinisignSignature> parse_minisign_signature(std::string_view encoded);

// The id as minisign prints it: a little-endian number in upper-case hex, without leading zeros.
std::string key_id_text(const KeyId& id);

// Refuses a signature that is not prehashed, was made by another key id, does not verify over
// `digest`, or whose trusted comment does not verify.
Status verify_signature(const MinisignKey& key, const MinisignSignature& sig, const Blake2bDigest& digest);

// BLAKE2b-512 over bytes that arrive piece by piece.
class Blake2b512 {
public:
    Blake2b512();
    void update(std::string_view bytes);
    Blake2bDigest finish();

private:
    struct Free {
        void operator()(void* ctx) const;
    };
    std::unique_ptr<void, Free> ctx_;
};

}  // namespace zelk::updater
