/*
 * Makes and checks the tokens that name parked bodies, and swaps upload placeholders in a
 * command's arguments for the bytes they name. Generator and checker agree on one form: 16 random
 * bytes written as 32 characters. The swap works in place and takes each upload from the store as
 * it goes, so a failure part-way leaves the earlier ones used up.
 */
#include "shell/handoff_store.h"

#include <openssl/rand.h>

#include <array>
#include <cstdint>

#include "base/panic.h"
#include "base/sha256.h"

namespace zelk::shell {

std::string new_handoff_token() {
    std::array<std::uint8_t, 16> bytes{};
    // A guessable token would let a page script read another call's reply: no fallback.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) base::panic("no random bytes for a token");
    return base::hex_lower(bytes);
}

bool is_handoff_token(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

Status claim_uploads(UploadStore& uploads, Json& args) {
    if (!args.is_object()) return base::ok_status();
    for (auto& [key, value] : args.items()) {
        // The marker must be the sole member: an object with a second member beside it passes
        // through as ordinary data.
        if (!value.is_object() || value.size() != 1 || !value.contains(kUploadMember)) continue;
        const Json& token = value[std::string(kUploadMember)];
        auto bytes = token.is_string() ? uploads.take(token.get_ref<const std::string&>()) : std::nullopt;
        if (!bytes) {
            return AppError::message("the bytes of `" + key +
                                     "` did not arrive: their upload was already used, has expired or failed");
        }
        // `token` refers into `value`, so this assignment ends its life and has to come last.
        value = Json::binary(std::move(*bytes));
    }
    return base::ok_status();
}

}  // namespace zelk::shell
