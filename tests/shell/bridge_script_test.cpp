#include "shell/bridge_script.h"

#include <gtest/gtest.h>

namespace zelk::shell {
namespace {

TEST(BridgeScript, EventScriptCarriesJsonLiterals) {
    auto s = event_dispatch_script("font-open-requested", Json("/a/\"b\"\u2028.ttf"));
    EXPECT_EQ(s, "window.__ZELK_EVENTS__ && window.__ZELK_EVENTS__.dispatch(\"font-open-requested\", "
                 "\"/a/\\\"b\\\"\\u2028.ttf\");");
    auto invalid = event_dispatch_script("e", Json(std::string("\xff")));
    EXPECT_NE(invalid.find("\xef\xbf\xbd"), std::string::npos);
}

TEST(BridgeScript, ReplyEnvelopes) {
    EXPECT_EQ(Json::parse(bridge_reply_ok("{\"a\":[1,null]}")), Json::parse(R"({"ok":true,"value":{"a":[1,null]}})"));
    EXPECT_EQ(Json::parse(bridge_reply_ok("null"))["value"], nullptr);
    auto err = Json::parse(bridge_reply_error("Command x not found"));
    EXPECT_EQ(err["ok"], false);
    EXPECT_EQ(err["error"], "Command x not found");
    EXPECT_EQ(Json::parse(bridge_reply_fetch("zelk://localhost/__reply/ab")),
              Json::parse(R"({"ok":true,"fetch":"zelk://localhost/__reply/ab"})"));
}

// The page script builds the upload address itself: it must be the one the shell serves.
TEST(BridgeScript, PostsUploadsWhereTheShellTakesThem) {
    EXPECT_NE(bridge_script().find("'zelk://localhost" + std::string(kUploadPath) + "'"), std::string_view::npos);
    // Without the length the page names, the shell reads the body in small pieces.
    EXPECT_NE(bridge_script().find("'" + std::string(kUploadLengthHeader) + "'"), std::string_view::npos);
}

}  // namespace
}  // namespace zelk::shell
