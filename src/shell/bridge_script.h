#pragma once
// The page script injected before any page script of the app origin runs: the bridge object
// `window.__ZELK__`, the event registry the native side dispatches into, and drag regions.
#include <string>
#include <string_view>

#include "base/json.h"

namespace zelk::shell {

// Name of the script message handler the bridge posts to.
inline constexpr const char* kBridgeHandlerName = "zelk";

std::string_view bridge_script();

// The one-time addresses under the app origin, each followed by a token: a large reply the page
// fetches, and the bytes of an argument the page posts before its command.
inline constexpr std::string_view kReplyPath = "/__reply/";
inline constexpr std::string_view kUploadPath = "/__upload/";
// The request header an upload names its length in.
inline constexpr std::string_view kUploadLengthHeader = "X-Upload-Length";

// The script that delivers one native event to the page's listeners.
std::string event_dispatch_script(std::string_view event, const Json& payload);

// The reply the bridge resolves or rejects with, as the JSON text handed back to the page.
std::string bridge_reply_ok(const std::string& value_json);
std::string bridge_reply_error(const std::string& error_text);
// A successful reply whose value the page fetches from `url`.
std::string bridge_reply_fetch(const std::string& url);

}  // namespace zelk::shell
