#include "support/webdriver.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>

namespace zelk::test {
namespace {

int free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// One HTTP exchange with the driver; nullopt when it could not be reached.
std::optional<std::string> http(const std::string& method, const std::string& url, const std::string& body) {
    CURL* curl = curl_easy_init();
    if (!curl) return std::nullopt;
    std::string out;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (method != "GET") curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 120L);
    CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) return std::nullopt;
    return out;
}

std::string base64_decode(const std::string& text) {
    std::string out(text.size() * 3 / 4 + 4, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    size_t pad = text.ends_with("==") ? 2 : text.ends_with("=") ? 1 : 0;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

}  // namespace

std::optional<WebDriverSession> WebDriverSession::start(const std::string& binary,
                                                        const std::vector<std::string>& args,
                                                        const std::map<std::string, std::string>& env,
                                                        std::string& error) {
    WebDriverSession s;
    s.port_ = free_port();
    std::string port_arg = "--port=" + std::to_string(s.port_);
    s.driver_pid_ = fork();
    if (s.driver_pid_ == 0) {
        for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
        execlp("WebKitWebDriver", "WebKitWebDriver", port_arg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(s.port_);
    bool ready = false;
    for (int i = 0; i < 200 && !ready; ++i) {
        ready = http("GET", base + "/status", "").has_value();
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ready) {
        error = "WebKitWebDriver did not start";
        return std::nullopt;
    }
    Json caps = {{"capabilities",
                  {{"alwaysMatch", {{"webkitgtk:browserOptions", {{"binary", binary}, {"args", args}}}}}}}};
    Json reply = s.request("POST", "/session", caps);
    if (!reply.contains("sessionId")) {
        error = "no session: " + reply.dump();
        return std::nullopt;
    }
    s.session_ = reply["sessionId"].get<std::string>();
    return s;
}

WebDriverSession::WebDriverSession(WebDriverSession&& o) noexcept
    : driver_pid_(o.driver_pid_), port_(o.port_), session_(std::move(o.session_)) {
    o.driver_pid_ = -1;
    o.session_.clear();
}

WebDriverSession::~WebDriverSession() {
    if (!session_.empty()) request("DELETE", "/session/" + session_, Json::object());
    if (driver_pid_ > 0) {
        kill(driver_pid_, SIGTERM);
        waitpid(driver_pid_, nullptr, 0);
    }
}

Json WebDriverSession::request(const std::string& method, const std::string& path, const Json& body) {
    auto text = http(method, "http://127.0.0.1:" + std::to_string(port_) + path, body.dump());
    if (!text) return Json{{"error", "driver unreachable"}};
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.contains("value")) return Json{{"error", "bad reply: " + *text}};
    return doc["value"];
}

Json WebDriverSession::execute_async(const std::string& script) {
    return request("POST", "/session/" + session_ + "/execute/async", {{"script", script}, {"args", Json::array()}});
}

Json WebDriverSession::execute(const std::string& script) {
    return request("POST", "/session/" + session_ + "/execute/sync", {{"script", script}, {"args", Json::array()}});
}

std::string WebDriverSession::screenshot_png() {
    Json v = request("GET", "/session/" + session_ + "/screenshot", Json::object());
    return v.is_string() ? base64_decode(v.get<std::string>()) : std::string();
}

std::string WebDriverSession::wait_for_dialog() {
    for (int i = 0; i < 300; ++i) {
        Json v = request("GET", "/session/" + session_ + "/alert/text", Json::object());
        if (v.is_string()) return v.get<std::string>();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

void WebDriverSession::accept_dialog(const std::optional<std::string>& text) {
    if (text) request("POST", "/session/" + session_ + "/alert/text", {{"text", *text}});
    request("POST", "/session/" + session_ + "/alert/accept", Json::object());
}

void WebDriverSession::dismiss_dialog() {
    request("POST", "/session/" + session_ + "/alert/dismiss", Json::object());
}

std::string asset_url(const std::string& absolute_path) {
    std::string out = "asset://localhost/";
    for (unsigned char c : absolute_path) {
        char buf[4];
        if (std::isalnum(c) || c == '.' || c == '-' || c == '_') out += static_cast<char>(c);
        else out += (std::snprintf(buf, sizeof buf, "%%%02X", c), buf);
    }
    return out;
}

}  // namespace zelk::test
