// Font identification through the real dispatcher, with the rig standing in for the service.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/https_rig.h"
#include "support/library_fixture.h"
#include "support/log_capture.h"
#include "support/sample_font.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;
using test::shared_rig;

// Sends an image through identify_font and checks both the request that leaves and the answer
// built from the reply. SetUp points the app at the shared rig, resets it and writes the image. A
// test then scripts a reply, runs the command through lib, and reads the recorded request or its
// count back from the rig. Because the rig is shared, its reset has to come before a test sets a
// route. After each test the written files are searched for the key.
constexpr const char* kHost = "api.whatfontis.com";
constexpr const char* kRoute = "/v1/identify";
constexpr const char* kKey = "wfi-Secret-Key 42";
// Eight signature bytes and eleven of text, 19 in all. None is zero, so building the string from a
// literal loses nothing.
const std::string kImage = "\x89PNG\r\n\x1a\nimage bytes";

struct Identify : ::testing::Test {
    test::LogCapture log;
    test::LibraryFixture lib;
    // Has to follow lib, whose folder the initializer reads.
    fs::path image = lib.dir / "shot.png";

    void SetUp() override {
        lib.state.app.transport = shared_rig().transport();
        shared_rig().reset();
        test::write_file(image, kImage);
    }
    // Every file the test wrote, at any depth: its log, the catalog's folder with the app's own
    // logs folder. Each test of the suite runs in a process of its own, so together these are
    // every log file the suite produces.
    void TearDown() override {
        // The expectation does not stop the loop, so a hit in the first folder still leaves the
        // second one searched.
        for (const auto& root : {log.dir(), lib.dir.path()})
            EXPECT_THAT(test::files_holding(root, kKey), ::testing::IsEmpty()) << "the key reached a file";
    }

    std::string args(const std::string& path, const std::string& key, std::optional<bool> cloud = {}) {
        Json a{{"imagePath", path}, {"apiKey", key}};
        // Leaves the key out when no value is given, so a test can tell an absent preferCloud from
        // an explicit false.
        if (cloud) a["preferCloud"] = *cloud;
        return a.dump();
    }
    void answer(int status, const std::string& body) {
        shared_rig().set({.host = kHost, .path = kRoute, .status = status, .body = body});
    }
    // Counts what reached the scripted route; a zero shows that a check refused the call before
    // anything was sent.
    int requests() { return shared_rig().stats(kHost, kRoute).count; }
};

TEST_F(Identify, PostsTheBytesWithTheBearerKeyAndMarksOwnedFamilies) {
    // Stored in capitals while the reply says "Inter", so ownership has to be matched without
    // regard to case.
    lib.add_font(std::string(64, 'a'), "INTER");
    // The second match names its font under another key and has no confidence, which comes out as
    // 0.5.
    answer(200, R"({"matches": [{"font": "Inter", "confidence": 0.8}, {"name": "Lora"}]})");
    auto out = lib.ok("identify_font", args(image.string(), kKey));
    EXPECT_EQ(out.dump(), R"([{"fontName":"Inter","confidence":0.8,"source":"whatfontis","installed":true},)"
                          R"({"fontName":"Lora","confidence":0.5,"source":"whatfontis","installed":false}])");
    auto stats = shared_rig().stats(kHost, kRoute);
    EXPECT_EQ(stats.last_method, "POST");
    EXPECT_EQ(stats.last_headers["authorization"], std::string("Bearer ") + kKey);
    EXPECT_EQ(stats.last_headers["content-type"], "application/octet-stream");
    // Counts the raw bytes, 19. The rig's text form of the body is two bytes longer, as one byte
    // becomes three.
    EXPECT_EQ(stats.last_headers["content-length"], std::to_string(kImage.size()));
    // The rig shows the body as UTF-8, the signature's first byte as U+FFFD.
    EXPECT_EQ(stats.last_body, "\xEF\xBF\xBD" + kImage.substr(1));
}

TEST_F(Identify, AFamilyPastTheFiveHundredthFontIsOwned) {
    std::vector<db::FontRecord> fonts;
    // The wanted family is added last and also sorts after every "Aaa" name, so a lookup that
    // stops at 500 rows would miss it in either order.
    for (int i = 0; i < 600; ++i) {
        // 64 digits and the closing zero byte; 7 becomes 63 zeros and a 7.
        char id[65];
        std::snprintf(id, sizeof id, "%064d", i);
        fonts.push_back(test::sample_font(id, i == 599 ? "Zilla Slab" : "Aaa " + std::to_string(i)));
    }
    lib.add_fonts(fonts);
    // A second reply shape: results, family and score in place of matches, font and confidence.
    answer(200, R"({"results": [{"family": "Zilla Slab", "score": 1}]})");
    auto out = lib.ok("identify_font", args(image.string(), kKey));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0]["installed"].get<bool>());
}

// One mix of image, key and preferCloud with the start of the error it must give. The loop also
// compares name with "relative path" to choose the path, so renaming that case changes what it
// tests.
struct OrderCase {
    const char* name;
    bool image_ok;
    bool key;
    std::optional<bool> cloud;
    const char* error;
};

TEST_F(Identify, OrderOfChecks) {
    answer(200, "{}");
    // Must outlive the table, because two of its cases keep pointers into this string.
    const std::string no_key = "No API key set. Add your WhatFontIs key in Settings.";
    // In the first three cases both image and key are bad, so the error shows which check came
    // first: the image, unless preferCloud is true, when it is the key.
    const OrderCase cases[] = {
        {"image first without cloud", false, false, std::nullopt, "io error: "},
        {"image first with cloud false", false, false, false, "io error: "},
        {"key first with cloud", false, false, true, no_key.c_str()},
        {"image checked again with cloud", false, true, true, "io error: "},
        {"key missing with a good image", true, false, std::nullopt, no_key.c_str()},
        {"relative path", false, true, std::nullopt, "path must be absolute"},
    };
    for (const auto& c : cases) {
        std::string path = c.image_ok ? image.string() : (lib.dir / "missing.png").string();
        if (std::string(c.name) == "relative path") path = "shot.png";
        auto error = lib.fails("identify_font", args(path, c.key ? kKey : "", c.cloud));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    }
    EXPECT_EQ(requests(), 0);
    // A single space counts as a key; only the empty one above is reported as missing. This call
    // stands after the count so that a request it makes cannot upset the zero.
    lib.ok("identify_font", args(image.string(), " ", true));
}

TEST_F(Identify, FailuresAreTheRedactedRequestFailedText) {
    answer(429, "slow down");
    auto error = lib.fails("identify_font", args(image.string(), kKey));
    EXPECT_EQ(error.rfind("whatfontis request failed: ", 0), 0u) << error;
    EXPECT_NE(error.find("429"), std::string::npos) << error;

    answer(200, "not json");
    EXPECT_EQ(lib.fails("identify_font", args(image.string(), kKey)).rfind("parse failed: ", 0), 0u);

    // Valid JSON whose entries are not objects gives an empty list, while text that is not JSON is
    // an error.
    answer(200, "[1, 2]");
    EXPECT_EQ(lib.ok("identify_font", args(image.string(), kKey)), Json::array());
}

TEST_F(Identify, AKeyWithALineBreakIsRefusedBeforeAnyRequest) {
    answer(200, "{}");
    // Placed in a header, the line break would end the authorization line and begin another
    // header.
    std::string key = std::string(kKey) + "\r\nX-Evil: 1";
    auto error = lib.fails("identify_font", args(image.string(), key));
    EXPECT_EQ(error.rfind("whatfontis request failed: ", 0), 0u) << error;
    EXPECT_EQ(error.find(kKey), std::string::npos) << error;
    lib.fails("identify_font", args(image.string(), std::string(kKey) + "\x7f"));
    EXPECT_EQ(requests(), 0);
    // A tab is accepted although DEL is refused. The call comes last because the count above must
    // still be zero.
    lib.ok("identify_font", args(image.string(), std::string(kKey) + "\tTab"));
}

TEST_F(Identify, ARedirectIsNotFollowed) {
    // Status 307 keeps the method and body, so following it would post the image again to the
    // other host.
    shared_rig().set({.host = kHost, .path = kRoute, .status = 307, .redirect = std::string("https://") +
                                                                         std::string(test::kOutsideHost) + "/steal"});
    // The target has a good reply ready, so a followed redirect would show up in its count.
    shared_rig().set({.host = std::string(test::kOutsideHost), .path = "/steal", .body = "{}"});
    auto error = lib.fails("identify_font", args(image.string(), kKey));
    EXPECT_EQ(error.rfind("whatfontis request failed: ", 0), 0u) << error;
    EXPECT_EQ(shared_rig().stats(test::kOutsideHost, "/steal").count, 0);
}

TEST_F(Identify, AStalledServiceEndsAtTheTimeLimit) {
    auto transport = shared_rig().transport();
    transport.limits->total = std::chrono::milliseconds(1500);
    // Raised far above the 1.5 second total, so that the total limit ends the 20 second stall and
    // not the low-speed one.
    transport.limits->low_speed_time = std::chrono::seconds(60);
    lib.state.app.transport = transport;
    shared_rig().set({.host = kHost, .path = kRoute, .stall_seconds = 20});
    auto error = lib.fails("identify_font", args(image.string(), kKey));
    EXPECT_EQ(error.rfind("whatfontis request failed: ", 0), 0u) << error;
}

TEST_F(Identify, RebuildAnswersTheIndexSize) {
    // The answer is a bare number, 0 here, where no font has been added.
    EXPECT_EQ(lib.ok("rebuild_fontid_index"), Json(0));
}

}  // namespace
}  // namespace zelk::commands
