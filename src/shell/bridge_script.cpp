#include "shell/bridge_script.h"

namespace zelk::shell {

std::string_view bridge_script() {
    static constexpr std::string_view kScript = R"JS((() => {
  if (window.__ZELK__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zelk;
  if (!handler) return;
  const listeners = new Map();

  const invoke = (cmd, args) =>
    Promise.resolve(handler.postMessage({ cmd: String(cmd), args: args === undefined ? {} : args })).then(
      (text) => {
        const reply = JSON.parse(text);
        if (reply.ok) return reply.value;
        throw reply.error;
      },
      (err) => {
        throw String(err && err.message ? err.message : err);
      }
    );

  const listen = async (event, callback) => {
    const id = await invoke('plugin:event|listen', { event });
    let handlers = listeners.get(event);
    if (!handlers) listeners.set(event, (handlers = new Map()));
    handlers.set(id, callback);
    return async () => {
      const current = listeners.get(event);
      if (!current || !current.delete(id)) return;
      if (current.size === 0) listeners.delete(event);
      await invoke('plugin:event|unlisten', { event, eventId: id });
    };
  };

  const convertFileSrc = (path, protocol = 'asset') =>
    protocol + '://localhost/' + encodeURIComponent(String(path));

  const dispatch = (event, payload) => {
    const handlers = listeners.get(event);
    if (!handlers) return;
    for (const [id, callback] of [...handlers]) {
      try {
        callback({ event, id, payload });
      } catch (err) {
        console.error('[ZELK] listener for "' + event + '" threw:', err);
      }
    }
  };

  const freeze = (o) => Object.freeze(o);
  Object.defineProperty(window, '__ZELK__', { value: freeze({ invoke, listen, convertFileSrc }) });
  Object.defineProperty(window, '__ZELK_EVENTS__', { value: freeze({ dispatch }) });

  // A press inside an element marked data-zelk-drag-region moves the window and a double click
  // toggles maximise; the nearest marked ancestor decides, and the value "false" opts out, so
  // icons inside a region drag and buttons inside an opted-out group stay clickable.
  const isDragRegion = (e) => {
    if (e.button !== 0 || !(e.target instanceof Element)) return false;
    const marked = e.target.closest('[data-zelk-drag-region]');
    return marked !== null && marked.getAttribute('data-zelk-drag-region') !== 'false';
  };
  document.addEventListener('mousedown', (e) => {
    if (!isDragRegion(e) || e.detail > 1) return;
    e.preventDefault();
    invoke('plugin:window|start_dragging').catch(() => {});
  });
  document.addEventListener('dblclick', (e) => {
    if (!isDragRegion(e)) return;
    invoke('plugin:window|internal_toggle_maximize').catch(() => {});
  });
})();
)JS";
    return kScript;
}

namespace {

std::string js_json(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // JSON allows these two line separators inside strings; a script literal must not.
    for (auto [from, to] : {std::pair{"\u2028", "\\u2028"}, std::pair{"\u2029", "\\u2029"}}) {
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + 6))
            text.replace(pos, std::string_view(from).size(), to);
    }
    return text;
}

}  // namespace

std::string event_dispatch_script(std::string_view event, const Json& payload) {
    return "window.__ZELK_EVENTS__ && window.__ZELK_EVENTS__.dispatch(" + js_json(Json(std::string(event))) + ", " +
           js_json(payload) + ");";
}

std::string bridge_reply_ok(const std::string& value_json) {
    return "{\"ok\":true,\"value\":" + value_json + "}";
}

std::string bridge_reply_error(const std::string& error_text) {
    return Json{{"ok", false}, {"error", error_text}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zelk::shell
