#pragma once
// A local HTTPS server standing in for every outside service, for the network tests and
// benchmarks: the guarded fetch, font downloads, the marketplace catalogue clients and
// everything else that talks to the network.
//
// A throw-away CA signs one certificate naming every host of the service table plus
// kOutsideHost; the server (tests/support/https_rig_server.py) listens on 127.0.0.1 only.
// Clients reach it through transport(): each host's port 443 is sent to the rig, the test CA
// is trusted; the allow-list is never widened and TLS never relaxed.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "security/https_client.h"

namespace zelk::test {

// The outside hosts the suites stand in for.
inline constexpr const char* kApi = "api.fontsource.org";
inline constexpr const char* kCdn = "cdn.jsdelivr.net";
inline constexpr const char* kCss = "fonts.googleapis.com";
inline constexpr const char* kFiles = "fonts.gstatic.com";
inline constexpr const char* kShare = "api.fontshare.com";

inline constexpr std::string_view kOutsideHost = "files.example.org";

struct RigRoute {
    std::string host{};  // empty: any host
    std::string path{};  // a path, or a path with its query for an exact match
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};  // UTF-8 text
    std::string body_file{};  // a file whose bytes are the body instead (binary bodies)
    std::optional<std::uint64_t> stream_bytes{};  // a generated body of this many bytes instead
    bool gzip = false;                          // the body is sent gzip-encoded
    std::string redirect{};                     // Location header
    int delay_ms = 0;                           // before the status line
    double trickle_seconds = 0;                 // one body byte per this many seconds
    int stall_seconds = 0;                      // accepts, then answers nothing for this long
};

struct RigStats {
    int count = 0;
    int max_concurrent = 0;
    std::string last_method;
    std::string last_target;
    std::map<std::string, std::string> last_headers;  // lower-case names
    std::string last_body;
};

class HttpsRig {
public:
    HttpsRig();
    ~HttpsRig();
    HttpsRig(const HttpsRig&) = delete;
    HttpsRig& operator=(const HttpsRig&) = delete;

    int port() const { return port_; }
    const std::filesystem::path& ca_file() const { return ca_file_; }
    // "HOST:443:127.0.0.1:PORT" for every service host and the outside host.
    std::vector<std::string> connect_to() const;
    // connect_to() and the CA, with short time limits (2 s connect, 1 s below 1 KB/s).
    security::Transport transport() const;
    // "https://HOST" + path_and_query.
    static std::string url(std::string_view host, std::string_view path_and_query);

    void set(const RigRoute& route);
    RigStats stats(std::string_view host, std::string_view path) const;
    void reset();

private:
    std::string control(std::string_view path, const std::string& body) const;

    std::filesystem::path dir_;
    std::filesystem::path ca_file_;
    int port_ = 0;
    int pid_ = -1;
    int stdin_fd_ = -1;
};

// One rig per test process, started on first use and stopped at exit.
HttpsRig& shared_rig();

}  // namespace zelk::test
