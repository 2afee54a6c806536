/*
 * Pins the JSON forms that font records and their sub-records take, in both directions. Encoders
 * are compared with exact strings, so key order, number form and spacing are part of what is
 * tested. Decoders get a table of texts with a flag for whether each must be accepted, and encoded
 * sample values must decode to equal ones. The whole record is then checked as a Json object and
 * as directly written text, and the two must agree byte for byte, including for non-finite floats
 * and invalid UTF-8.
 */
#include "db/font_json.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "support/sample_font.h"

namespace zelk::db {
namespace {

TEST(FontJson, SubRecordsAreWrittenCompactInKeyOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string written;
        std::string expected;
    };
    // Floats are written in their shortest form, so 0.1f gives 0.1 rather than its widened double
    // digits, and whole values keep a ".0". JSON has no NaN or infinity, so both become null.
    // Empty lists and default structs are still written in full, and the stray byte 0xFF comes out
    // as U+FFFD, the bytes EF BF BD.
    const Case cases[] = {
        {encode_axes({{"wght", 100.0f, 400.0f, 900.0f, "Weight"}}),
         R"([{"tag":"wght","minValue":100.0,"defaultValue":400.0,"maxValue":900.0,"name":"Weight"}])"},
        {encode_axes({{"opsz", 0.1f, 12.5f, 1e-7f, "Optical \"size\""}}),
         R"([{"tag":"opsz","minValue":0.1,"defaultValue":12.5,"maxValue":1e-07,"name":"Optical \"size\""}])"},
        {encode_axes({{"wght", nan, 1.0f, std::numeric_limits<float>::infinity(), "W"}}),
         R"([{"tag":"wght","minValue":null,"defaultValue":1.0,"maxValue":null,"name":"W"}])"},
        {encode_axes({}), "[]"},
        {encode_instances({{"Bold", {{"wght", 700.0f}, {"wdth", 87.5f}}}}),
         R"([{"name":"Bold","coordinates":[["wght",700.0],["wdth",87.5]]}])"},
        {encode_instances({{"Empty", {}}}), R"([{"name":"Empty","coordinates":[]}])"},
        {encode_features(OpenTypeFeatures{}),
         R"({"ligatures":false,"stylisticSets":[],"smallCaps":false,"oldStyleFigures":false,)"
         R"("contextualAlternates":false,"swashes":false,"allFeatures":[]})"},
        {encode_features({true, {1, 20}, false, true, false, true, {{"liga", "Standard Ligatures", "GSUB"}}}),
         R"({"ligatures":true,"stylisticSets":[1,20],"smallCaps":false,"oldStyleFigures":true,)"
         R"("contextualAlternates":false,"swashes":true,)"
         R"("allFeatures":[{"tag":"liga","name":"Standard Ligatures","source":"GSUB"}]})"},
        {encode_outline_metrics(OutlineMetrics{}),
         R"({"strokeContrast":0.0,"stemWidthEm":0.0,"counterAreaEm":0.0,"oWidthEm":0.0,"centroidX":0.0,)"
         R"("centroidY":0.0,"stddevX":0.0,"stddevY":0.0,"covarianceXy":0.0})"},
        {encode_axes({{"a\xFFz", 1.0f, 1.0f, 1.0f, "x"}}),
         "[{\"tag\":\"a\xEF\xBF\xBDz\",\"minValue\":1.0,\"defaultValue\":1.0,\"maxValue\":1.0,\"name\":\"x\"}]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.written, c.expected);
}

// Each accepted text has to yield the same axis, so a reader that accepts a text but mixes up its
// fields also fails.
TEST(FontJson, AxisReading) {
    const VariationAxis wght{"wght", 100.0f, 400.0f, 900.0f, "Weight"};
    struct Case {
        const char* text;
        bool readable;
    };
    // Key order, surrounding whitespace, unknown keys and the spelling of a number don't matter:
    // 4e2 reads as 400. A missing key, null or a value of the wrong type is refused. So is a
    // repeated key, even an unknown one such as "x", and anything but whitespace before or after
    // the object, which includes a byte order mark.
    const Case cases[] = {
        {R"({"tag":"wght","minValue":100.0,"defaultValue":400.0,"maxValue":900.0,"name":"Weight"})", true},
        {R"({"name":"Weight","maxValue":900,"defaultValue":4e2,"minValue":100,"tag":"wght"})", true},
        {" \n\t{\"tag\":\"wght\",\"minValue\":100,\"defaultValue\":400,\"maxValue\":900,\"name\":\"Weight\"}\r\n ",
         true},
        {R"({"tag":"wght","minValue":100,"defaultValue":400,"maxValue":900,"name":"Weight","extra":{"x":[1,null]}})",
         true},
        {R"({"tag":"wght","minValue":100,"defaultValue":400,"maxValue":900})", false},  // no name
        {R"({"tag":"wght","minValue":null,"defaultValue":400,"maxValue":900,"name":"Weight"})", false},
        {R"({"tag":"wght","minValue":"100","defaultValue":400,"maxValue":900,"name":"Weight"})", false},
        {R"({"tag":7,"minValue":100,"defaultValue":400,"maxValue":900,"name":"Weight"})", false},
        {R"({"tag":"wght","tag":"wght","minValue":100,"defaultValue":400,"maxValue":900,"name":"Weight"})", false},
        {R"({"tag":"wght","minValue":100,"defaultValue":400,"maxValue":900,"name":"Weight","x":1,"x":2})", false},
        {R"({"tag":"wght","minValue":100,"defaultValue":400,"maxValue":900,"name":"Weight"} x)", false},
        {R"({"tag":"wght","minValue":100,"defaultValue":400,"maxValue":900,"name":"Weight"}{})", false},
        {"\xEF\xBB\xBF{\"tag\":\"wght\",\"minValue\":100,\"defaultValue\":400,\"maxValue\":900,\"name\":\"Weight\"}",
         false},
        {R"([])", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto axis = decode_axis(c.text);
        EXPECT_EQ(axis.ok(), c.readable) << c.text;
        if (axis.ok()) {
            EXPECT_EQ(*axis, wght) << c.text;
        } else {
            // A refusal must be reported as a Serialization error, whatever made the text
            // unreadable.
            EXPECT_EQ(axis.error().kind, base::ErrorKind::Serialization);
        }
    }
}

TEST(FontJson, InstanceFeatureAndMetricsReading) {
    struct Case {
        std::string text;
        bool readable;
    };
    // A coordinate is an array of exactly two items, the tag string and then the number; shorter,
    // longer or swapped pairs are refused. One bad element fails the whole list instead of being
    // skipped, as the last case shows with a good "Bold" before an "X" that has no coordinates.
    const Case instances[] = {
        {R"([{"name":"Bold","coordinates":[["wght",700]]}])", true},
        {R"([{"name":"Bold","coordinates":[]}])", true},
        {R"([{"name":"Bold","coordinates":[700]}])", false},
        {R"([{"name":"Bold","coordinates":[["wght",700,1]]}])", false},
        {R"([{"name":"Bold","coordinates":[["wght"]]}])", false},
        {R"([{"name":"Bold","coordinates":[[700,"wght"]]}])", false},
        {R"([{"name":"Bold","coordinates":[["wght",700]]},{"name":"X"}])", false},  // one bad element
    };
    for (const auto& c : instances) EXPECT_EQ(decode_instances(c.text).ok(), c.readable) << c.text;

    // Four of the five boolean keys, without braces, so that each case below can add or leave out
    // swashes, stylisticSets and allFeatures.
    const std::string flags =
        R"("ligatures":true,"smallCaps":false,"oldStyleFigures":false,"contextualAlternates":false)";
    // Stylistic set numbers must be integers that fit 32 unsigned bits: 4294967295 is the largest
    // accepted, while 4294967296, -1 and 1.0 fail instead of being wrapped or rounded. Booleans
    // are not read from 0. The allFeatures key may be absent, but if present it must be a list of
    // complete entries, so null is refused.
    const Case features[] = {
        {"{" + flags + R"(,"swashes":false,"stylisticSets":[1,4294967295]})", true},
        {"{" + flags + R"(,"stylisticSets":[]})", false},  // no swashes
        {"{" + flags + R"(,"swashes":0,"stylisticSets":[]})", false},
        {"{" + flags + R"(,"swashes":false,"stylisticSets":[-1]})", false},
        {"{" + flags + R"(,"swashes":false,"stylisticSets":[1.0]})", false},
        {"{" + flags + R"(,"swashes":false,"stylisticSets":[4294967296]})", false},
        {"{" + flags + R"(,"swashes":false,"stylisticSets":[],"allFeatures":[{"tag":"liga","name":"L"}]})", false},
        {"{" + flags + R"(,"swashes":false,"stylisticSets":[],"allFeatures":null})", false},
        {"{}", false},
    };
    for (const auto& c : features) EXPECT_EQ(decode_features(c.text).ok(), c.readable) << c.text;

    // An absent allFeatures reads as an empty list, while the other values still come from the
    // text.
    auto without_all = decode_features("{" + flags + R"(,"swashes":true,"stylisticSets":[3]})");
    ASSERT_TRUE(without_all.ok());
    EXPECT_TRUE(without_all->all_features.empty());
    EXPECT_EQ(without_all->stylistic_sets, std::vector<std::uint32_t>{3});
    EXPECT_TRUE(without_all->swashes);

    EXPECT_EQ(decode_outline_metrics(encode_outline_metrics(OutlineMetrics{})).value(), OutlineMetrics{});
    // Metrics have no defaults on reading: one key out of the nine fails.
    EXPECT_FALSE(decode_outline_metrics(R"({"strokeContrast":1})").ok());
    EXPECT_EQ(decode_feature_info(R"({"source":"GPOS","name":"Kerning","tag":"kern"})").value(),
              (FeatureInfo{"kern", "Kerning", "GPOS"}));
}

// Compares decoded values rather than text, so a field that an encoder drops or a decoder fills
// wrongly shows up as an inequality.
TEST(FontJson, WrittenFormsReadBack) {
    auto font = test::sample_font();
    EXPECT_EQ(decode_axes(encode_axes(font.axes)).value(), font.axes);
    EXPECT_EQ(decode_instances(encode_instances(font.named_instances)).value(), font.named_instances);
    EXPECT_EQ(decode_features(encode_features(font.open_type_features)).value(), font.open_type_features);
    EXPECT_EQ(decode_outline_metrics(encode_outline_metrics(font.outline_metrics)).value(), font.outline_metrics);
    // NaN is written as null, which no reader takes back.
    EXPECT_FALSE(decode_axes(encode_axes({{"wght", std::nanf(""), 0, 0, "W"}})).ok());
}

TEST(FontJson, FrontEndObjectHasAllKeysInOrder) {
    auto font = test::sample_font();
    // Emptied strings must still appear as keys with the value "", not vanish or turn into null.
    font.license_url.clear();
    font.origin.clear();
    Json j = font_to_json(font);
    std::vector<std::string> keys;
    // Iteration has to follow the order in which the keys were written; an object that sorted its
    // keys would start with ascenderEm instead of id.
    for (const auto& [key, value] : j.items()) keys.push_back(key);
    const std::vector<std::string> expected = {
        "id",          "path",         "sha256",      "familyName",    "subfamilyName",  "fullName",
        "postscriptName", "vendorId",  "manufacturer", "designer",     "license",        "version",
        "licenseUrl",  "licenseType",  "origin",      "category",      "isSerif",        "isMono",
        "isItalic",    "isVariable",   "panose",      "unitsPerEm",    "weightClass",    "widthClass",
        "xHeightEm",   "capHeightEm",  "ascenderEm",  "descenderEm",   "format",         "scriptSupport",
        "unicodeBlocks", "numGlyphs",  "fileSize",    "axes",          "namedInstances", "openTypeFeatures",
        "outlineMetrics", "indexedAt"};
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(j["licenseUrl"], "");
    EXPECT_EQ(j["origin"], "");
    EXPECT_EQ(j["licenseType"], "ofl");
    // The length 4 is needed because a plain C string would end at the embedded NUL, leaving "AB"
    // to compare. The value must keep the NUL and the "D" after it.
    EXPECT_EQ(j["vendorId"].get<std::string>(), std::string("AB\0D", 4));
    EXPECT_EQ(j["category"], "serif");
    EXPECT_EQ(j["format"], "otf");
    EXPECT_EQ(j["panose"].dump(), "[2,0,5,3,0,0,0,2,0,4]");
    EXPECT_EQ(j["unicodeBlocks"].dump(), "[7,0,128,0,0,0,0,0,1]");
    EXPECT_EQ(j["scriptSupport"].dump(), R"(["Latin","Greek","Cyrillic"])");
    // This size is 15 below the largest unsigned 64-bit value, so passing it through a signed
    // integer or a double would change the digits.
    EXPECT_EQ(j["fileSize"].dump(), "18446744073709551600");
    EXPECT_EQ(j["xHeightEm"].dump(), "0.1");
    EXPECT_EQ(j["descenderEm"].dump(), "-0.2333");
    EXPECT_EQ(j["isItalic"], true);
    EXPECT_EQ(j["axes"].dump(), encode_axes(font.axes));
    EXPECT_EQ(j["outlineMetrics"].dump(), encode_outline_metrics(font.outline_metrics));

    // A default record has the same 38 keys as the list above: nothing is left out for being
    // empty, panose stays ten numbers and outlineMetrics stays an object.
    FontRecord empty;
    Json e = font_to_json(empty);
    EXPECT_EQ(e.size(), 38u);
    EXPECT_EQ(e["panose"].dump(), "[0,0,0,0,0,0,0,0,0,0]");
    EXPECT_EQ(e["unicodeBlocks"].dump(), "[]");
    EXPECT_TRUE(e["outlineMetrics"].is_object());
    EXPECT_EQ(fonts_to_json({font, empty}).dump(), "[" + j.dump() + "," + e.dump() + "]");
}

// There are two ways to the same JSON, building a Json value and dumping it or writing the text
// directly. A change to one must be matched in the other.
TEST(FontJson, ValueFormsDumpToTheTextForms) {
    auto sample = test::sample_font();
    // Gathers the inputs on which the two ways could most easily differ: a byte that is never
    // valid UTF-8, a lead byte without its continuation, NaN, both infinities and negative zero.
    auto lossy = sample;
    lossy.path = "/fonts/\xFF\xC3.ttf";
    lossy.axes.push_back({"wg\xFE", std::nanf(""), INFINITY, -0.0f, "W"});
    lossy.outline_metrics.stroke_contrast = -INFINITY;
    for (const auto& font : {sample, lossy, FontRecord{}}) {
        EXPECT_EQ(font_to_json(font).dump(), font_json_text(font)) << font.path;
        EXPECT_EQ(to_json(font.axes).dump(), encode_axes(font.axes));
        EXPECT_EQ(to_json(font.named_instances).dump(), encode_instances(font.named_instances));
        EXPECT_EQ(to_json(font.open_type_features).dump(), encode_features(font.open_type_features));
        EXPECT_EQ(to_json(font.outline_metrics).dump(), encode_outline_metrics(font.outline_metrics));
    }
    EXPECT_EQ(fonts_to_json({sample, lossy}).dump(), fonts_json_text({sample, lossy}));
    EXPECT_EQ(fonts_to_json({}).dump(), "[]");
}

// The replacement has to happen while the object is built, because dump() by default throws on a
// string that is not valid UTF-8.
TEST(FontJson, InvalidUtf8TextIsWrittenLossily) {
    auto font = test::sample_font();
    font.path = "/fonts/\xFF.ttf";
    Json j = font_to_json(font);
    EXPECT_EQ(j["path"], "/fonts/\xEF\xBF\xBD.ttf");
    EXPECT_NO_THROW(j.dump());
}

}  // namespace
}  // namespace zelk::db
