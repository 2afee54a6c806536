#pragma once
// Throw-away minisign key pairs made with Debian's minisign for the updater's tests. The secret
// key lives in a temp folder and goes with it.
#include <openssl/evp.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/base64.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {

inline std::string encode_base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(n));
    return out;
}

inline std::string decode_base64_text(std::string_view text) {
    auto bytes = base::decode_base64(text);
    if (!bytes) throw std::runtime_error("bad base64 in a test");
    return std::string(bytes->begin(), bytes->end());
}

class SigningKey {
public:
    SigningKey() {
        auto made = run_process({"/usr/bin/minisign", "-G", "-W", "-p", pub().string(), "-s", sec().string()});
        if (made.exit_code != 0) throw std::runtime_error("minisign -G failed: " + made.err);
    }

    // The key as the updater's configuration holds it: base64 of the public key file.
    std::string pubkey_config() const { return encode_base64(read_all(pub())); }

    // Base64 of the .minisig file of `file`; prehashed unless `legacy`.
    std::string sign(const std::filesystem::path& file, bool legacy = false,
                     const std::string& trusted_comment = "zelk test package") const {
        auto sig = dir_ / "last.minisig";
        std::vector<std::string> argv = {"/usr/bin/minisign", "-S", "-s", sec().string(), "-m", file.string(),
                                         "-x", sig.string(), "-t", trusted_comment};
        if (legacy) argv.push_back("-l");
        auto made = run_process(argv);
        if (made.exit_code != 0) throw std::runtime_error("minisign -S failed: " + made.err);
        return encode_base64(read_all(sig));
    }

private:
    std::filesystem::path pub() const { return dir_ / "key.pub"; }
    std::filesystem::path sec() const { return dir_ / "key.sec"; }
    TempDir dir_;
};

// A signature file's lines rewritten by `edit` (lines: untrusted comment, signature, trusted
// comment, global signature), for forged and damaged signatures.
template <typename Edit>
std::string edited_signature(const std::string& encoded, Edit edit) {
    std::string text = decode_base64_text(encoded);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    edit(lines);
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return encode_base64(out);
}

// The eight key id bytes a signature names.
inline std::string key_id_of(const std::string& encoded) {
    std::string id;
    edited_signature(encoded, [&](std::vector<std::string>& lines) { id = decode_base64_text(lines[1]).substr(2, 8); });
    return id;
}

// The signature claiming key id `id` (eight bytes).
inline std::string with_key_id(const std::string& encoded, const std::string& id) {
    return edited_signature(encoded, [&](std::vector<std::string>& lines) {
        std::string raw = decode_base64_text(lines[1]);
        raw.replace(2, 8, id);
        lines[1] = encode_base64(raw);
    });
}

}  // namespace zelk::test
