/*
 * Wraps each event in a heap-allocated delivery and passes it to the default main context, where
 * its script is evaluated in the attached view. The sink and each pending delivery hold a count on
 * one shared Target, so an event still queued when the sink is destroyed finds it intact.
 */
#include "shell/webview_events.h"

#include <atomic>
#include <string>

#include <webkit2/webkit2.h>

#include "shell/bridge_script.h"

namespace zelk::shell {

struct WebViewEvents::Target {
    GWeakRef view;
    std::atomic<int> refs{1};

    void release() {
        // fetch_sub returns the count before the step, so 1 means this was the last holder.
        if (refs.fetch_sub(1) == 1) {
            g_weak_ref_clear(&view);
            delete this;
        }
    }
};

namespace {

struct Delivery {
    WebViewEvents::Target* target;
    std::string script;
};

}  // namespace

WebViewEvents::WebViewEvents() : target_(new Target) { g_weak_ref_init(&target_->view, nullptr); }

WebViewEvents::~WebViewEvents() { target_->release(); }

void WebViewEvents::attach(WebKitWebView* view) { g_weak_ref_set(&target_->view, view); }

void WebViewEvents::emit(std::string_view name, const Json& payload) {
    // Counted before the handover, since the delivery may run and release at once.
    target_->refs.fetch_add(1);
    auto* d = new Delivery{target_, event_dispatch_script(name, payload)};
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer p) -> gboolean {
            auto* d = static_cast<Delivery*>(p);
            // Yields a strong reference or null, so the view cannot vanish during the call.
            if (auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&d->target->view))) {
                webkit_web_view_evaluate_javascript(view, d->script.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr);
                g_object_unref(view);
            }
            return G_SOURCE_REMOVE;
        },
        d,
        [](gpointer p) {
            auto* d = static_cast<Delivery*>(p);
            d->target->release();
            delete d;
        });
}

}  // namespace zelk::shell
