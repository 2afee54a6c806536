#pragma once
// Events to the page: from any thread, delivered on the GTK main thread into the bridge's
// event registry of the window's web view.
#include <mutex>

#include "platform/events.h"

typedef struct _WebKitWebView WebKitWebView;

namespace zelk::shell {

class WebViewEvents final : public platform::EventSink {
public:
    WebViewEvents();
    ~WebViewEvents() override;
    WebViewEvents(const WebViewEvents&) = delete;
    WebViewEvents& operator=(const WebViewEvents&) = delete;

    // Main thread only. Events sent before a view is attached, or after it is gone, are dropped.
    void attach(WebKitWebView* view);
    void emit(std::string_view name, const Json& payload) override;

    struct Target;

private:
    Target* target_;  // shared with pending deliveries; released by the last of them
};

}  // namespace zelk::shell
