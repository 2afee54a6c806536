#include "security/secret_box.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelk::security {
namespace {

SecretKey key_of(std::uint8_t fill) {
    SecretKey key{};
    key.fill(fill);
    return key;
}

TEST(SecretBox, SealedValuesOpenUnderTheirKeyAndName) {
    const std::string values[] = {"k", "wfi-Secret-Key 42", "clé\tà \xF0\x9F\x94\x91", std::string(5000, 'x'), ""};
    for (const auto& clear : values) {
        auto sealed = seal_secret(key_of(1), "fontIdApiKey", clear);
        ASSERT_TRUE(sealed.ok());
        EXPECT_TRUE(is_sealed(*sealed));
        if (clear.size() > 4) EXPECT_EQ(sealed->find(clear), std::string::npos);
        auto opened = open_secret(key_of(1), "fontIdApiKey", *sealed);
        ASSERT_TRUE(opened.ok()) << opened.error().display();
        EXPECT_EQ(*opened, clear);
    }
    // A fresh nonce each time: the same value never seals to the same text.
    EXPECT_NE(seal_secret(key_of(1), "k", "same").value(), seal_secret(key_of(1), "k", "same").value());
    EXPECT_FALSE(is_sealed("wfi-Secret-Key 42"));
    EXPECT_FALSE(is_sealed("zelk-sealed:v2:AAAA"));
}

TEST(SecretBox, AnythingButTheSealedTextUnderItsKeyAndNameIsRefused) {
    const std::string sealed = seal_secret(key_of(1), "fontIdApiKey", "secret value").value();
    const std::string body = sealed.substr(kSealedPrefix.size());
    std::string flipped = sealed;
    flipped.back() = flipped.back() == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        SecretKey key;
        std::string context;
        std::string text;
    };
    const Case cases[] = {
        {"another key", key_of(2), "fontIdApiKey", sealed},
        {"another name", key_of(1), "theme", sealed},
        {"a changed character", key_of(1), "fontIdApiKey", flipped},
        {"cut short", key_of(1), "fontIdApiKey", sealed.substr(0, sealed.size() - 4)},
        {"shorter than nonce and tag", key_of(1), "fontIdApiKey", std::string(kSealedPrefix) + "AAAA"},
        {"empty body", key_of(1), "fontIdApiKey", std::string(kSealedPrefix)},
        {"not base64", key_of(1), "fontIdApiKey", std::string(kSealedPrefix) + "!!!!" + body.substr(4)},
        {"whitespace inside", key_of(1), "fontIdApiKey", std::string(kSealedPrefix) + " " + body.substr(1)},
        {"padding inside", key_of(1), "fontIdApiKey", std::string(kSealedPrefix) + "A=AA" + body.substr(4)},
        {"another version", key_of(1), "fontIdApiKey", "zelk-sealed:v2:" + body},
        {"clear text", key_of(1), "fontIdApiKey", "secret value"},
    };
    for (const auto& c : cases) {
        auto opened = open_secret(c.key, c.context, c.text);
        ASSERT_FALSE(opened.ok()) << c.name;
        EXPECT_EQ(opened.error().display(), "the stored " + c.context +
                                                 " cannot be decrypted: it is damaged or was encrypted under "
                                                 "another key; set it again")
            << c.name;
    }
}

TEST(SecretBox, KeysRoundTripThroughTheirText) {
    auto key = random_secret_key();
    ASSERT_TRUE(key.ok());
    EXPECT_NE(*key, random_secret_key().value());
    auto text = secret_key_text(*key);
    EXPECT_EQ(text.size(), 44u);
    EXPECT_EQ(secret_key_from_text(text).value(), *key);
    for (const std::string& bad : std::vector<std::string>{"", "not a key", text.substr(0, 40), text + "AAAA", text + "\n"}) {
        EXPECT_FALSE(secret_key_from_text(bad).ok()) << bad;
    }
}

}  // namespace
}  // namespace zelk::security
