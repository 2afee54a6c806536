#include "security/https_client.h"

#include <memory>
#include <mutex>

#include <curl/curl.h>
#include <fmt/format.h>

#include "base/identity.h"

namespace zelk::security {
namespace {

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlDeleter>;

CurlList make_list(const std::vector<std::string>& items) {
    curl_slist* list = nullptr;
    for (const auto& item : items) list = curl_slist_append(list, item.c_str());
    return CurlList(list);
}

struct Transfer {
    const BodySink* sink = nullptr;
    const HeadSink* on_head = nullptr;
    bool head_passed = false;
    HttpResponse response{};
    bool status_seen = false;
    bool sink_stopped = false;

    bool drops_body() const {
        return is_redirect_status(response.status) && response.header("location").has_value();
    }
};

std::string trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return std::string(s);
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim 1xx answer or the final one.
        t.response.headers.clear();
        auto space = line.find(' ');
        long status = 0;
        if (space != std::string_view::npos) {
            for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
                status = status * 10 + (line[i] - '0');
            }
        }
        t.response.status = status;
        t.status_seen = true;
        return size * count;
    }
    auto colon = line.find(':');
    if (colon != std::string_view::npos) {
        std::string name(line.substr(0, colon));
        for (auto& c : name) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        t.response.headers.emplace_back(std::move(name), trim(line.substr(colon + 1)));
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t.drops_body() || t.response.status >= 400) return n;
    if (!t.head_passed) {
        t.head_passed = true;
        if (*t.on_head) (*t.on_head)(t.response);
    }
    if (!(*t.sink)(std::string_view(data, n))) {
        t.sink_stopped = true;
        return CURL_WRITEFUNC_ERROR;
    }
    return n;
}

std::string user_agent() { return fmt::format("{}/{}", base::kProductName, base::kVersion); }

// Each thread keeps one transfer handle between requests, so its next request to the same host,
// with the same connect-to and trust settings, reuses the open connection and the loaded trust
// store instead of a new handshake. A request made while the thread's handle is busy gets its own.
class ThreadTransfer {
public:
    ThreadTransfer() {
        static thread_local CurlHandle cached;
        static thread_local bool busy = false;
        if (!busy) {
            if (!cached) cached.reset(curl_easy_init());
            handle_ = cached.get();
            busy_ = &busy;
            busy = true;
        } else {
            own_.reset(curl_easy_init());
            handle_ = own_.get();
        }
    }
    ThreadTransfer(const ThreadTransfer&) = delete;
    ThreadTransfer& operator=(const ThreadTransfer&) = delete;
    // Forgets this request's options (and its pointers into this frame); connections stay.
    ~ThreadTransfer() {
        if (busy_ == nullptr) return;
        if (handle_ != nullptr) curl_easy_reset(handle_);
        *busy_ = false;
    }
    CURL* get() const { return handle_; }

private:
    CurlHandle own_;
    CURL* handle_ = nullptr;
    bool* busy_ = nullptr;
};

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (key == name) return value;
    }
    return std::nullopt;
}

bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Result<HttpResponse> https_request(const HttpRequest& request, const Transport& transport, const BodySink& sink,
                                   const HeadSink& on_head) {
    init_curl_once();
    ThreadTransfer curl;
    CURL* c = curl.get();
    if (c == nullptr) return AppError::message("could not start an HTTPS transfer");
    const TimeLimits& limits = transport.limits ? *transport.limits : request.limits;
    Transfer transfer{.sink = &sink, .on_head = &on_head};
    char error_buffer[CURL_ERROR_SIZE] = {};

    std::vector<std::string> header_lines;
    for (const auto& [name, value] : request.headers) header_lines.push_back(name + ": " + value);
    auto headers = make_list(header_lines);
    auto connect_to = make_list(transport.connect_to);

    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    // Font bodies run to megabytes: fewer, larger reads.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(c, CURLOPT_USERAGENT, user_agent().c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.total.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.low_speed_time.count()));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (request.method == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    } else if (request.method != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (!transport.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, transport.ca_file.c_str());
    if (connect_to) {
        curl_easy_setopt(c, CURLOPT_CONNECT_TO, connect_to.get());
        // A redirected transport must not be sent elsewhere by proxy settings.
        curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    }

    CURLcode rc = curl_easy_perform(c);
    long status = transfer.response.status;
    if (status >= 400) {
        return AppError::message(fmt::format("HTTP status {} from {}", status, request.url));
    }
    if (rc == CURLE_OK) return std::move(transfer.response);
    std::string detail = error_buffer[0] ? error_buffer : curl_easy_strerror(rc);
    if (transfer.sink_stopped) return AppError::io("the body was refused by its reader");
    if (!transfer.status_seen || status < 200) {
        return AppError::message(fmt::format("request to {} failed: {}", request.url, detail));
    }
    return AppError::io(fmt::format("reading the body of {} failed: {}", request.url, detail));
}

Result<std::string> https_get_text(HttpRequest request, const Transport& transport) {
    std::string body;
    ZELK_CHECK(https_request(request, transport, [&body](std::string_view chunk) {
        body.append(chunk);
        return true;
    }));
    return body;
}

}  // namespace zelk::security
