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
}

}  // namespace
}  // namespace zelk::shell
