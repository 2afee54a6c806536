/*
 * Wraps OpenSSL's SHA-256 in an object that is fed piece by piece, and hashes a file through it in
 * chunks of one mebibyte, so memory use does not grow with the file.
 */
#include "app/sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

#include <openssl/evp.h>

namespace zelk::app {

Sha256::Sha256() : ctx_(EVP_MD_CTX_new()) {
    if (!ctx_ || EVP_DigestInit_ex(ctx_, EVP_sha256(), nullptr) != 1) throw std::bad_alloc();
}

Sha256::~Sha256() { EVP_MD_CTX_free(ctx_); }

void Sha256::update(std::span<const std::uint8_t> bytes) { EVP_DigestUpdate(ctx_, bytes.data(), bytes.size()); }

// Finishing ends the digest, so this is called once, after the last update.
std::string Sha256::hex() {
    static constexpr char kHex[] = "0123456789abcdef";
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx_, digest, &len);
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: the byte 0x3F becomes "3" and then "f", and 32 bytes make 64
        // characters.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

Result<std::string> file_sha256_hex(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return AppError::io_errno(errno);
    Sha256 sha;
    std::vector<std::uint8_t> chunk(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first, because close may overwrite errno.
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

}  // namespace zelk::app
