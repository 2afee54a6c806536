#pragma once
// The one HTTPS client: a blocking request over libcurl with certificate checks always on.
// It never follows redirects and never reads proxies or hosts from anywhere but its arguments.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace zelk::security {

struct TimeLimits {
    std::chrono::milliseconds connect{15'000};
    std::chrono::milliseconds total{0};  // 0: none
    // The transfer is aborted when it runs slower than `low_speed_bytes` per second for this long.
    std::chrono::seconds low_speed_time{30};
    long low_speed_bytes = 1024;
};

// How requests reach their hosts. Empty in the app: the real network and the system's
// certificate store. Tests and zelk-cli send every service host to a local server instead.
struct Transport {
    std::vector<std::string> connect_to{};  // "HOST:PORT:CONNECT-HOST:CONNECT-PORT", as curl takes them
    std::string ca_file{};                // extra trust anchors; empty: the system store
    std::optional<TimeLimits> limits{};   // replaces every caller's limits when set
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url{};
    HttpHeaders headers{};
    std::string body{};
    TimeLimits limits{};
};

struct HttpResponse {
    long status = 0;
    HttpHeaders headers;  // names lower-case, in arrival order

    // The first value of a header, by lower-case name.
    std::optional<std::string> header(std::string_view name) const;
};

// Receives the decoded body piece by piece; returning false stops the transfer.
using BodySink = std::function<bool(std::string_view chunk)>;
// Sees the status and headers once, before the first piece of the body reaches the sink.
using HeadSink = std::function<void(const HttpResponse& head)>;

bool is_redirect_status(long status);

// Sends one request. A redirect (301, 302, 303, 307, 308 with a Location) is returned as it is
// and its body is not passed on. Errors: a message when no status line arrived (connection,
// TLS, time limit) or the status is 400 or above (the text names the code); an io error when
// the transfer broke after the status line, including when `sink` stopped it.
Result<HttpResponse> https_request(const HttpRequest& request, const Transport& transport, const BodySink& sink,
                                   const HeadSink& on_head = {});

// The whole body as text, for small answers such as listings.
Result<std::string> https_get_text(HttpRequest request, const Transport& transport);

}  // namespace zelk::security
