/*
 * Holds the page's half of the bridge to the native shell, and builds the texts the native half
 * sends back. In the page, `invoke` posts a command and its promise settles from a reply made by
 * one of the `bridge_reply_*` functions; events go the other way, as a script from
 * `event_dispatch_script` that calls the page's `dispatch`. The JSON keys and the `window` names
 * are therefore a contract between the script and the functions below it, and have to change
 * together.
 */
#include "shell/bridge_script.h"

namespace zelk::shell {

std::string_view bridge_script() {
    // Static storage keeps the returned view valid for the whole program. The script text must not
    // contain the raw string's closing delimiter.
    static constexpr std::string_view kScript = R"JS((() => {
  if (window.__ZELK__) return;
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zelk;
  if (!handler) return;
  const listeners = new Map();

  const failure = (err) => {
    throw typeof err === 'string' ? err : String(err && err.message ? err.message : err);
  };

  // A large reply names a one-time address instead of carrying its value: fetched, it streams
  // in, where a message's single string is copied whole on its way.
  const received = (text) => {
    const reply = JSON.parse(text);
    if (!reply.ok) throw reply.error;
    if (reply.fetch === undefined) return reply.value;
    return fetch(reply.fetch, { cache: 'no-store' })
      .then(async (response) => {
        if (!response.ok) throw await response.text();
        return response.json();
      })
      .catch(failure);
  };

  // Bytes given as an argument (an ArrayBuffer, a typed array or a Blob) go first as the body of
  // a request under a one-time token, and the command receives them by that token. A script
  // message cannot carry them: WebKitGTK hands the shell a typed array as a plain object.
  const maxUpload = 512 * 1024 * 1024;
  const isBlob = (v) => typeof Blob === 'function' && v instanceof Blob;
  const isBytes = (v) => v instanceof ArrayBuffer || ArrayBuffer.isView(v) || isBlob(v);
  const newToken = () =>
    Array.from(crypto.getRandomValues(new Uint8Array(16)), (b) => b.toString(16).padStart(2, '0')).join('');
  const upload = async (key, value) => {
    // Posted as a body, a Blob's upload never completed: it goes as the bytes it holds.
    const bytes = isBlob(value) ? new Uint8Array(await value.arrayBuffer()) : value;
    if (bytes.byteLength > maxUpload) throw 'the bytes of `' + key + '` are larger than ' + (maxUpload >> 20) + ' MiB';
    const token = newToken();
    const response = await fetch('zelk://localhost/__upload/' + token, {
      method: 'POST',
      headers: { 'X-Upload-Length': String(bytes.byteLength) },
      body: bytes,
    });
    if (!response.ok) throw await response.text();
    return { $upload: token };
  };
  const withUploads = async (args) => {
    const out = {};
    await Promise.all(Object.keys(args).map(async (key) => {
      out[key] = isBytes(args[key]) ? await upload(key, args[key]) : args[key];
    }));
    return out;
  };

  const post = (cmd, args) =>
    Promise.resolve(handler.postMessage({ cmd: String(cmd), args })).then(received, failure);

  // Without bytes the message leaves at once, so calls reach the native side in the order made.
  const invoke = (cmd, args) => {
    if (args === undefined || args === null) return post(cmd, {});
    if (typeof args !== 'object' || !Object.keys(args).some((key) => isBytes(args[key]))) return post(cmd, args);
    return withUploads(args).then((ready) => post(cmd, ready), failure);
  };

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

// Writes a value as a script literal. Invalid UTF-8 is replaced with U+FFFD, where the default
// handling would throw.
std::string js_json(const Json& value) {
    std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    // JSON allows these two line separators inside strings; a script literal must not.
    for (auto [from, to] : {std::pair{"\u2028", "\\u2028"}, std::pair{"\u2029", "\\u2029"}}) {
        // The search resumes 6 characters on, the length of the escape just written in place of
        // the separator's 3 bytes.
        for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + 6))
            text.replace(pos, std::string_view(from).size(), to);
    }
    return text;
}

}  // namespace

// The leading test makes the script do nothing in a page without the bridge. The event name goes
// through JSON too, so quotes in it stay inside the literal.
std::string event_dispatch_script(std::string_view event, const Json& payload) {
    return "window.__ZELK_EVENTS__ && window.__ZELK_EVENTS__.dispatch(" + js_json(Json(std::string(event))) + ", " +
           js_json(payload) + ");";
}

// `value_json` is inserted as it stands and has to be valid JSON: "[1,2]" gives
// {"ok":true,"value":[1,2]}, while an empty string would make the page's `JSON.parse` fail. Line
// separators need no escaping, since the reply is parsed, not run as script.
std::string bridge_reply_ok(const std::string& value_json) {
    return "{\"ok\":true,\"value\":" + value_json + "}";
}

// The page takes the presence of `fetch` as the sign to load the value from that address, so this
// reply has no `value`.
std::string bridge_reply_fetch(const std::string& url) {
    return Json{{"ok", true}, {"fetch", url}}.dump();
}

// Error text may hold bytes that are not UTF-8, such as a file name; replacing them lets the page
// still receive the error instead of `dump` throwing.
std::string bridge_reply_error(const std::string& error_text) {
    return Json{{"ok", false}, {"error", error_text}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace zelk::shell
