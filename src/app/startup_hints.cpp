/*
 * Searches the text of a failed start for two Windows error codes and returns the WebView2 advice
 * for the first that matches, or none.
 */
#include "app/startup_hints.h"

namespace zelk::app {

std::optional<std::string> startup_hint(std::string_view error_text) {
    auto has = [&](std::string_view needle) { return error_text.find(needle) != std::string_view::npos; };
    // The search is case-sensitive, hence two spellings; the second also finds "0x800700aa". Text
    // holding both codes gets this hint, as it is tested first.
    if (has("0x800700AA") || has("800700aa")) {
        return "HINT: WebView2 reports the user-data-folder is locked. Delete "
               "C:\\Users\\<you>\\AppData\\Local\\com.zelk.ombrix\\EBWebView and ensure no zombie "
               "msedgewebview2.exe processes are running, then relaunch.";
    }
    if (has("0x80070057") || has("80070057")) {
        return "HINT: WebView2 reports an invalid argument during creation. This is typically caused by a "
               "corrupted EBWebView profile or multiple conflicting WebView2 Runtime versions. Repair the "
               "WebView2 Runtime via Settings \u2192 Apps, then relaunch.";
    }
    return std::nullopt;
}

}  // namespace zelk::app
