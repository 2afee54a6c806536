/*
 * Computes SHA-256 through OpenSSL's EVP interface and renders it as hexadecimal text. Data in
 * memory is hashed in one call, while file_sha256_hex() feeds chunks to a Sha256 object. A Sha256
 * takes any number of update() calls and then one hex() call.
 */
#include "base/sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include <openssl/evp.h>

namespace zelk::base {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

void Sha256::update(std::span<const std::uint8_t> bytes) { EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()); }

// Finalizes the context, so neither update() nor a second hex() may follow without a new object.
// The digest is 32 bytes, giving 64 characters.
std::string Sha256::hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx_, digest, &len);
    return hex_lower({digest, len});
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (auto b : bytes) {
        // High nibble first, with leading zeros kept: 0x0a gives "0a".
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
    return hex_lower({digest, len});
}

std::string sha256_hex(std::string_view text) {
    return sha256_hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Result<std::string> file_sha256_hex(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return AppError::io_errno(errno);
    Sha256 sha;
    std::vector<std::uint8_t> chunk(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        // A signal interrupted the read before any data arrived, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close() may overwrite errno.
            int err = errno;
            ::close(fd);
            return AppError::io_errno(err);
        }
        if (n == 0) break;
        sha.update({chunk.data(), static_cast<size_t>(n)});
    }
    ::close(fd);
    return sha.hex();
}

}  // namespace zelk::base
