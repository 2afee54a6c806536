/*
 * Checks that the minisign key and signature parsers accept files made by the real minisign tool
 * and refuse damaged ones with the right message. Inputs are base64 of a whole file, the form
 * SigningKey hands out. The damaged texts are either assembled from a fixed key line or cut from a
 * fresh signature, and one small helper per parser reduces the outcome to an error text.
 */
#include "updater/minisign.h"

#include <gtest/gtest.h>

#include "signing_key.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::updater {
namespace {

using test::encode_base64;

// An empty result means the key was parsed, so table rows with an empty error are the accepted
// ones.
std::string key_error(const std::string& encoded) {
    auto key = parse_minisign_key(encoded);
    return key.ok() ? "" : key.error().display();
}

std::string signature_error(const std::string& encoded) {
    auto sig = parse_minisign_signature(encoded);
    return sig.ok() ? "" : sig.error().display();
}

TEST(MinisignKey, ReadsTheKeyIdMinisignPrints) {
    test::SigningKey signer;
    // The configured key is base64 of the public key file, so decoding it gives back the comment
    // line in which minisign printed the id.
    auto file = test::decode_base64_text(signer.pubkey_config());
    auto key = parse_minisign_key(signer.pubkey_config());
    ASSERT_TRUE(key.ok()) << key.error().display();
    // "untrusted comment: minisign public key <ID>"
    EXPECT_EQ(file.substr(0, file.find('\n')), "untrusted comment: minisign public key " + key_id_text(key->key_id));
}

TEST(MinisignKey, RefusesWhatIsNotAnEd25519KeyFile) {
    const std::string not_a_file = "the update key is not a minisign public key file";
    const std::string not_ed25519 = "the update key is not an Ed25519 minisign public key";
    // These 56 base64 characters hold 42 bytes: 2 for the algorithm, 8 for the key id and 32 for
    // the key. Cutting to 52 characters leaves 39 bytes, still valid base64, so the short key
    // fails on its length and not on its encoding.
    const std::string key_line = "RWQZVlzGx0IZtQtJ/bLAdzesyhZD2AhmxgJ+TtPIqSf3IXqy/QNdWpff";
    struct {
        const char* label;
        std::string encoded;
        std::string error;
    } const cases[] = {
        {"key file", encode_base64("untrusted comment: k\n" + key_line + "\n"), ""},
        {"without the final newline", encode_base64("untrusted comment: k\n" + key_line), ""},
        {"CR line ends", encode_base64("untrusted comment: k\r\n" + key_line + "\r\n"), ""},
        {"not base64", "untrusted comment: k", not_a_file},
        {"bare key line", key_line, not_a_file},
        {"no comment line", encode_base64(key_line + "\n"), not_a_file},
        {"third line", encode_base64("untrusted comment: k\n" + key_line + "\nmore\n"), not_a_file},
        {"short key", encode_base64("untrusted comment: k\n" + key_line.substr(0, 52) + "\n"), not_ed25519},
        {"other algorithm", encode_base64("untrusted comment: k\nRUQZVlzGx0IZtQtJ/bLAdzesyhZD2AhmxgJ+TtPIqSf3IXqy/QNdWpff\n"),
         not_ed25519},
    };
    for (const auto& c : cases) EXPECT_EQ(key_error(c.encoded), c.error) << c.label;
}

TEST(MinisignSignature, RefusesWhatIsNotASignatureFile) {
    test::TempDir dir;
    test::write_file(dir / "p", "package");
    test::SigningKey signer;
    const auto good = signer.sign(dir / "p");
    const std::string bad = "the update signature is not a minisign signature file";
    auto edit = [&](auto f) { return test::edited_signature(good, f); };
    struct {
        const char* label;
        std::string encoded;
        std::string error;
    } const cases[] = {
        {"as minisign wrote it", good, ""},
        {"empty", "", "the update package is not signed"},
        {"not base64", "untrusted comment", bad},
        {"no trusted comment", edit([](auto& l) { l.resize(2); }), bad},
        {"trusted comment label missing", edit([](auto& l) { l[2] = "comment: x"; }), bad},
        {"short signature line", edit([](auto& l) { l[1] = l[1].substr(0, 96); }), bad},
        {"short global signature", edit([](auto& l) { l[3] = l[3].substr(0, 84); }), bad},
        {"other algorithm", edit([](auto& l) { l[1][0] = 'Q'; }), bad},
    };
    for (const auto& c : cases) EXPECT_EQ(signature_error(c.encoded), c.error) << c.label;
}

}  // namespace
}  // namespace zelk::updater
