#include "security/secret_box.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <vector>

namespace zelk::security {
namespace {

constexpr int kNonceBytes = 12;
constexpr int kTagBytes = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

std::string base64(const std::uint8_t* bytes, std::size_t size) {
    std::string out(4 * ((size + 2) / 3), '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes, static_cast<int>(size));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::optional<std::vector<std::uint8_t>> unbase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    // EVP_DecodeBlock takes anything it can skip; only the canonical alphabet is accepted here.
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool pad = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text.back() == '=');
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || pad)) return std::nullopt;
    }
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    std::size_t padding = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    out.resize(static_cast<std::size_t>(n) - padding);
    return out;
}

}  // namespace

Result<SecretKey> random_secret_key() {
    SecretKey key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
        return AppError::message("no random bytes for a new key");
    return key;
}

std::string secret_key_text(const SecretKey& key) { return base64(key.data(), key.size()); }

Result<SecretKey> secret_key_from_text(std::string_view text) {
    auto bytes = unbase64(text);
    SecretKey key{};
    if (!bytes || bytes->size() != key.size()) return AppError::message("the stored key is not 32 bytes of base64");
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

bool is_sealed(std::string_view stored) { return stored.starts_with(kSealedPrefix); }

Result<std::string> seal_secret(const SecretKey& key, std::string_view context, std::string_view clear) {
    std::vector<std::uint8_t> box(kNonceBytes + clear.size() + kTagBytes);
    auto* nonce = box.data();
    auto* body = nonce + kNonceBytes;
    auto* tag = body + clear.size();
    if (RAND_bytes(nonce, kNonceBytes) != 1) return AppError::message("no random bytes for a nonce");
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(context.data()),
                                static_cast<int>(context.size())) == 1 &&
              EVP_EncryptUpdate(ctx.get(), body, &n, reinterpret_cast<const unsigned char*>(clear.data()),
                                static_cast<int>(clear.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), body + n, &n) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes, tag) == 1;
    if (!ok) return AppError::message(fmt::format("could not encrypt {}", context));
    return std::string(kSealedPrefix) + base64(box.data(), box.size());
}

Result<std::string> open_secret(const SecretKey& key, std::string_view context, std::string_view sealed) {
    auto damaged = [&] {
        return AppError::message(fmt::format(
            "the stored {} cannot be decrypted: it is damaged or was encrypted under another key; set it again",
            context));
    };
    if (!is_sealed(sealed)) return damaged();
    auto box = unbase64(sealed.substr(kSealedPrefix.size()));
    if (!box || box->size() < kNonceBytes + kTagBytes) return damaged();
    const auto* nonce = box->data();
    const auto* body = nonce + kNonceBytes;
    const std::size_t body_size = box->size() - kNonceBytes - kTagBytes;
    std::vector<std::uint8_t> tag(body + body_size, body + body_size + kTagBytes);
    std::string clear(body_size, '\0');
    CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int n = 0;
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(context.data()),
                                static_cast<int>(context.size())) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()), &n, body,
                                static_cast<int>(body_size)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()) + n, &n) == 1;
    if (!ok) return damaged();
    return clear;
}

}  // namespace zelk::security
