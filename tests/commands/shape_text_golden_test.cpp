/*
 * Shapes fixed texts with fonts installed on the system and compares each complete reply with a
 * recorded length and SHA-256 digest. Every case goes the same way: the font file is read, an
 * optional feature list is built, shape_text runs on the chosen face, and the reply string is
 * measured and hashed without being parsed. The texts cover mixed directions, ligatures, control
 * characters, broken UTF-8, a collection face and empty input.
 */
#include "commands/shape_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sha256.h"
#include "index/font_file.h"
#include "shaping/shape_run.h"

namespace zelk::commands::fonts::golden {
namespace {

// The digests depend on these installed files and on the shaping library as well as on our code,
// so updating either can change a reply.
const std::string kAmiri = "/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kNotoArabic = "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf";
const std::string kNotoHebrew = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";
const std::string kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const std::string kCantarell = "/usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf";

// Repeats four pieces in turn until the text has at least the given number of bytes. Pieces are
// added whole, so no character is cut and the result may overshoot: one round is 105 bytes, so
// 2,000 gives 19 rounds plus the first piece, 2,020 bytes, while 10,000 is met exactly.
std::string mixed_paragraph(std::size_t bytes) {
    const std::string pieces[] = {"The office affine fluffy ", "السلام عليكم ورحمة الله ", "123 (abc) ",
                                  "مرحبا بالعالم "};
    std::string text;
    for (std::size_t i = 0; text.size() < bytes; ++i) text += pieces[i % 4];
    return text;
}

// Whole replies pinned byte for byte, by digest: any change to how runs are cut, what each
// glyph carries or how the text is written shows here, not only in the parsed values.
TEST(ShapeTextGolden, RepliesStayByteForByteTheSame) {
    struct Case {
        // A reference, so it must name a string that outlives the table, as the constants above
        // do.
        const std::string& font;
        unsigned face;
        std::string text;
        bool no_ligatures;
        std::size_t reply_bytes;
        const char* sha256;
    };
    // The same Latin text appears with ligatures on and off: 1807 bytes against 2445, since split
    // ligatures add glyph entries. Empty text gives 35 bytes, the length of
    // {"runs":[],"upem":0,"gidToName":{}}.
    const Case cases[] = {
        {kAmiri, 0, "بِسْمِ ٱللَّهِ ٱلرَّحْمَٰنِ ٱلرَّحِيمِ", false, 5109, "85be6a2bb0532d9e74147cb9f7f2cf56ac7b89151dd856b591e07f952abeaa03"},
        {kAmiri, 0, "السلام عليكم (123) and «quotes» لا", false, 4749, "fc52e4e8dc5cc3676efdbb74081c71deb7bd66eb5adfea09edc4852e9213eb30"},
        {kDejaVu, 0, "office fluffy affine", false, 1807, "2637ec4aeafac252fe23a5a853a606a79b1ff7f5bdc7fa7c329dd2c206cc8e3e"},
        {kDejaVu, 0, "office fluffy affine", true, 2445, "446b190ea4057463fd78935b0c978c77f2588baf0712bfcf6dd3a50b83c80669"},
        {kNotoArabic, 0, mixed_paragraph(2'000), false, 164813, "c5bba519d8ec30f8180c2517b332da0018bc51d946fdcecb8635f58e708d3425"},
        {kDejaVu, 0, mixed_paragraph(10'000), false, 753908, "3a95fc59b689913ad90e2b2b5b174c4476c77535af8b1def938c87683d6d0ba6"},
        {kDejaVu, 0, "Hello שָׁלוֹם\r\nsecond\u2029פסקה \u202Bembedded\u202C end", false, 5550, "6d190e47cd6d386533cecb869aa0a5573e93bc468f350a23c73ac502d4ae985a"},
        {kDejaVu, 0, "quote \" back \\ tab\t nul\x01 del\x7F", false, 3523, "a11252343108fd08515fb69a9f3afa1b2150fd99eafe23c2fec3a22d5cb02ffe"},
        {kDejaVu, 0, "bad \xFF\xC3 bytes \xE2\x82 אב\xF0", false, 2515, "5ffe976f332d2e0f50c3d5639c737a39060ef3ab8435491d43d6ac612f57951f"},
        {kDejaVu, 0, "\u0301\u0300abc 2024: ქართული αβγ Привет", false, 3943, "82efd668ad9f6950c12b0d56ca6a2555069b371d97d3f2fd568c861fed02ecc9"},
        {kNotoHebrew, 0, "abc אבג [123] def שָׁלוֹם", false, 3388, "6801104935a98f01d903df739fbfdc534f823b5acae9c97833a2e361e958ae99"},
        {kNotoCjk, 2, "漢字かなカナ 한국어 abc", false, 1952, "255676848f4d0c6031da403966029c2ba2860058e6bbd055851687a4665aa548"},
        {kCantarell, 0, "office fluffy affine Ŧ ŉ", false, 2650, "84f9b2df2a99867a83b12685a8c60d7af5e744a5a8df4a95040d52cf80d47b16"},
        {kDejaVu, 0, "", false, 35, "e628be8ade0a59f7fe922057590ae13f24cb5e13d0259ad3ea5f0f053acf1a15"},
    };
    for (const auto& c : cases) {
        auto bytes = index::read_file_bytes(c.font);
        ASSERT_TRUE(bytes.ok()) << c.font;
        std::vector<hb_feature_t> features;
        // Otherwise the list stays empty and the engine's default features apply.
        if (c.no_ligatures) features.push_back(shaping::whole_run_feature(HB_TAG('l', 'i', 'g', 'a'), 0));
        auto reply = shape_text(*bytes, c.face, c.text, features);
        ASSERT_TRUE(reply.ok()) << c.font;
        EXPECT_EQ(reply->size(), c.reply_bytes) << c.font << " " << c.text.substr(0, 40);
        // A digest cannot show what changed, so a failure prints the start of the reply too.
        EXPECT_EQ(base::sha256_hex(*reply), c.sha256) << c.font << " " << c.text.substr(0, 40) << "\n"
                                                      << reply->substr(0, 600);
    }
}

}  // namespace
}  // namespace zelk::commands::fonts::golden
