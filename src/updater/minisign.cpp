/*
 * Reads minisign key and signature files and checks a package's signature with OpenSSL. Both files
 * are unwrapped from base64 into lines, and the payload lines are decoded again into fixed binary
 * layouts. The caller feeds the package to Blake2b512 and passes the digest to verify_signature,
 * along with the parsed key and signature. That makes two Ed25519 checks with the same key: one
 * over the digest, one over the signature and its trusted comment.
 */
#include "updater/minisign.h"

#include <openssl/evp.h>

#include <cstring>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "base/base64.h"

namespace zelk::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";

// Lines of a key or signature file; a final newline and CR line ends are allowed.
std::optional<std::vector<std::string>> file_lines(std::string_view encoded) {
    auto bytes = base::decode_base64(encoded);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    std::vector<std::string> lines;
    std::size_t start = 0;
    // "a\r\nb\n" gives "a" and "b": after the final newline `start` equals the size, so no empty
    // last line is added. Empty lines elsewhere are kept and count towards the number of lines the
    // parsers require.
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// Copies N bytes from offset `at` without a bounds check; the caller must already have made sure
// that at + N fits.
template <std::size_t N>
void take(std::array<std::uint8_t, N>& out, const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::memcpy(out.data(), bytes.data() + at, N);
}

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool ed25519_verifies(const MinisignKey& key, const std::uint8_t* sig, const std::uint8_t* message, std::size_t size) {
    std::unique_ptr<EVP_PKEY, PkeyFree> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.public_key.data(), key.public_key.size()));
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    // Ed25519 does its own hashing, so the digest type must be null here.
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    // `sig` must point to 64 bytes. OpenSSL returns 0 for a mismatch and may return a negative
    // value for other errors, so only 1 counts as success.
    return EVP_DigestVerify(ctx.get(), sig, 64, message, size) == 1;
}

}  // namespace

Result<MinisignKey> parse_minisign_key(std::string_view encoded) {
    auto lines = file_lines(encoded);
    // A key file has exactly two lines, the comment and the key.
    if (!lines || lines->size() != 2 || !(*lines)[0].starts_with(kUntrusted))
        return AppError::message("the update key is not a minisign public key file");
    auto bytes = base::decode_base64((*lines)[1]);
    // The 42 bytes are 2 for the algorithm, 8 for the key id and 32 for the key, hence the offsets
    // 2 and 10 below.
    if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd')
        return AppError::message("the update key is not an Ed25519 minisign public key");
    MinisignKey key;
    take(key.key_id, *bytes, 2);
    take(key.public_key, *bytes, 10);
    return key;
}

Result<MinisignSignature> parse_minisign_signature(std::string_view encoded) {
    // Tested first, so that an unsigned package gets its own message rather than one about a bad
    // file.
    if (encoded.empty()) return AppError::message("the update package is not signed");
    auto lines = file_lines(encoded);
    if (!lines || lines->size() != 4 || !(*lines)[0].starts_with(kUntrusted) || !(*lines)[2].starts_with(kTrusted))
        return AppError::message("the update signature is not a minisign signature file");
    auto sig = base::decode_base64((*lines)[1]);
    auto global = base::decode_base64((*lines)[3]);
    // The signature's 74 bytes are 2 for the algorithm, 8 for the key id and 64 for the signature.
    // The sizes are tested before any byte is indexed.
    if (!sig || sig->size() != 74 || !global || global->size() != 64 || (*sig)[0] != 'E' ||
        ((*sig)[1] != 'D' && (*sig)[1] != 'd'))
        return AppError::message("the update signature is not a minisign signature file");
    MinisignSignature out;
    // "ED" marks a signature over the digest, "Ed" one over the file itself; the latter is parsed
    // here but refused in verify_signature.
    out.prehashed = (*sig)[1] == 'D';
    take(out.key_id, *sig, 2);
    take(out.signature, *sig, 10);
    // Stored without its prefix, because the global signature covers only the text after it.
    out.trusted_comment = (*lines)[2].substr(kTrusted.size());
    take(out.global_signature, *global, 0);
    return out;
}

std::string key_id_text(const KeyId& id) {
    std::uint64_t n = 0;
    // Goes from the last byte to the first, so the first ends up lowest: 01 02 followed by six
    // zeros gives 0x0201, printed as "201".
    for (auto it = id.rbegin(); it != id.rend(); ++it) n = (n << 8) | *it;
    return fmt::format("{:X}", n);
}

Status verify_signature(const MinisignKey& key, const MinisignSignature& sig, const Blake2bDigest& digest) {
    if (!sig.prehashed)
        return AppError::message("the update signature is in the legacy form; only prehashed signatures are accepted");
    // Compared before any verification, so that a signature by another key is reported with both
    // ids and not as a damaged package.
    if (sig.key_id != key.key_id)
        return AppError::message(fmt::format("the update was signed with key {}, not with the update key {}",
                                             key_id_text(sig.key_id), key_id_text(key.key_id)));
    // The signed message is the 64-byte digest, so `digest` must cover the whole package.
    if (!ed25519_verifies(key, sig.signature.data(), digest.data(), digest.size()))
        return AppError::message("the update package does not match its signature");
    // The signed bytes are the 64 of the signature followed by the comment: a 10-byte comment
    // makes 74. This ties the comment to this one signature, so it cannot be moved to another.
    std::string global(sig.signature.begin(), sig.signature.end());
    global += sig.trusted_comment;
    if (!ed25519_verifies(key, sig.global_signature.data(), reinterpret_cast<const std::uint8_t*>(global.data()),
                          global.size()))
        return AppError::message("the update signature's trusted comment does not match its signature");
    return base::ok_status();
}

// The header holds the context as void so that it needs no OpenSSL include; the cast restores the
// type.
void Blake2b512::Free::operator()(void* ctx) const { EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(ctx)); }

Blake2b512::Blake2b512() : ctx_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(ctx_.get()), EVP_blake2b512(), nullptr);
}

// Split points do not matter: "ab" then "c" gives the same digest as "abc".
void Blake2b512::update(std::string_view bytes) {
    EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(ctx_.get()), bytes.data(), bytes.size());
}

// Finalizing ends the hash, so call it once, after the last update; this class has no way to start
// again. BLAKE2b-512 yields 64 bytes, which fill `out` exactly.
Blake2bDigest Blake2b512::finish() {
    Blake2bDigest out{};
    unsigned int size = 0;
    EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(ctx_.get()), out.data(), &size);
    return out;
}

}  // namespace zelk::updater
