// The one-time addresses the page and the shell hand large bodies over by, beside the message
// bridge: a script message carries one string that is copied whole several times on its way and
// decoded on the page's main thread, where a fetch streams.
#include <libsoup/soup.h>

#include <array>
#include <charconv>
#include <cstring>

#include "base/identity.h"
#include "base/logging.h"
#include "shell/bridge_script.h"
#include "shell/gtk_shell_internal.h"
#include "shell/navigation.h"

namespace zelk::shell {
namespace {

// Replies at least this long are fetched. WebKitGTK streams a scheme response to the page in
// pieces of 8 KiB, one message each, so a fetch is slower than the message bridge and freezes the
// page longer (measured with bench/library_load.py); what it saves is memory: a message holds the
// reply three times over, twice as UTF-16. So only replies whose copies would weigh hundreds of
// megabytes take it.
constexpr std::size_t kFetchedReplyBytes = std::size_t{16} << 20;
constexpr std::size_t kMaxUpload = std::size_t{512} << 20;

void refuse(WebKitURISchemeRequest* request, int status, std::string text) {
    finish_request(request, status, "text/plain", std::move(text), {{"Cache-Control", "no-store"}});
}

void serve_reply(Shell& shell, WebKitURISchemeRequest* request, std::string_view token) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method && std::string_view(method) != "GET") return refuse(request, 405, "replies are only read");
    auto body = shell.replies.take(token);
    if (!body) return refuse(request, 404, "no such reply: it was read already or has expired");
    // Handed to WebKit as it is: the stream reads from the parked text, never a copy of it.
    finish_request(request, 200, "application/json", std::move(*body), {{"Cache-Control", "no-store"}});
}

std::string too_large() { return "the upload is larger than " + std::to_string(kMaxUpload >> 20) + " MiB"; }

struct PendingUpload {
    WebKitURISchemeRequest* request;
    GInputStream* body;  // may be null: an empty body
    int status = 204;
    std::string error;
};

// Worker side: reads the whole body, then parks it. Never touches WebKit's objects beyond the stream.
// The announced length sizes the buffer once, so the bytes are never moved while they arrive.
void read_upload(Shell& shell, PendingUpload& pending, const std::string& token, std::size_t expected) {
    std::vector<std::uint8_t> bytes(std::min(expected, kMaxUpload));
    std::size_t used = 0;
    std::array<std::uint8_t, 64 * 1024> spill{};
    while (pending.body) {
        // Past the announced length (or without one) the rest comes through a small buffer.
        const bool full = used == bytes.size();
        GError* err = nullptr;
        gssize n = full ? g_input_stream_read(pending.body, spill.data(), spill.size(), nullptr, &err)
                        : g_input_stream_read(pending.body, bytes.data() + used, bytes.size() - used, nullptr, &err);
        if (n < 0) {
            pending.status = 500;
            pending.error = std::string("the upload could not be read: ") + (err ? err->message : "unknown error");
            g_clear_error(&err);
            return;
        }
        if (n == 0) break;
        if (full) bytes.insert(bytes.end(), spill.begin(), spill.begin() + n);
        used += static_cast<std::size_t>(n);
        if (used > kMaxUpload) {
            pending.status = 413;
            pending.error = too_large();
            return;
        }
    }
    bytes.resize(used);
    if (!shell.uploads.put_as(token, std::move(bytes))) {
        pending.status = 409;
        pending.error = "the upload was refused: its token is in use, or too much is waiting already";
    }
}

// WebKit leaves a scheme request's Content-Length out, so the page also names the length itself.
// Sized by it, the body arrives in a few large reads straight into its buffer; read in small
// pieces, the same body took tens of milliseconds more.
std::size_t announced_length(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request);
    if (!h) return 0;
    if (goffset length = soup_message_headers_get_content_length(h); length > 0)
        return static_cast<std::size_t>(length);
    const char* named = soup_message_headers_get_one(h, kUploadLengthHeader.data());
    std::size_t length = 0;
    if (!named || std::from_chars(named, named + std::strlen(named), length).ec != std::errc{}) return 0;
    return length;
}

void receive_upload(Shell& shell, WebKitURISchemeRequest* request, std::string token) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (!method || std::string_view(method) != "POST") return refuse(request, 405, "uploads are only posted");
    if (!is_handoff_token(token)) return refuse(request, 400, "an upload needs a token of 32 hexadecimal digits");
    const std::size_t expected = announced_length(request);
    if (expected > kMaxUpload) return refuse(request, 413, too_large());
    auto* pending = new PendingUpload{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                                      webkit_uri_scheme_request_get_http_body(request), 204, {}};
    shell.workers.execute([&shell, pending, token = std::move(token), expected] {
        shell.work.run([&shell, pending, token, expected] {
            read_upload(shell, *pending, token, expected);
            // WebKit's objects are let go of where they were made.
            g_main_context_invoke(nullptr, [](gpointer p) -> gboolean {
                std::unique_ptr<PendingUpload> pu(static_cast<PendingUpload*>(p));
                if (pu->status == 204) {
                    finish_request(pu->request, 204, "text/plain", {}, {{"Cache-Control", "no-store"}});
                } else {
                    base::log_warn(base::kAppTarget, "{}", pu->error);
                    refuse(pu->request, pu->status, pu->error);
                }
                if (pu->body) g_object_unref(pu->body);
                g_object_unref(pu->request);
                return G_SOURCE_REMOVE;
            }, pending);
        });
    });
}

}  // namespace

bool serve_handoff(Shell& shell, WebKitURISchemeRequest* request, std::string_view path) {
    if (path.starts_with(kReplyPath)) {
        serve_reply(shell, request, path.substr(kReplyPath.size()));
        return true;
    }
    if (path.starts_with(kUploadPath)) {
        receive_upload(shell, request, std::string(path.substr(kUploadPath.size())));
        return true;
    }
    return false;
}

std::string reply_for_result(Shell& shell, std::string result_json) {
    if (result_json.size() < kFetchedReplyBytes) return bridge_reply_ok(result_json);
    const std::size_t size = result_json.size();
    auto token = shell.replies.put(std::move(result_json));
    if (!token) {
        base::log_warn(base::kAppTarget, "a reply of {} bytes found no room among the waiting replies", size);
        return bridge_reply_error("the reply is too large to hand over now: try again");
    }
    return bridge_reply_fetch(std::string(kAppOrigin) + std::string(kReplyPath) + *token);
}

}  // namespace zelk::shell
