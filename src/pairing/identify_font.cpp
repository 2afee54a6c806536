#include "pairing/identify_font.h"


#include "base/bounded_file.h"
#include "base/bounded_json.h"
#include "base/utf8.h"
#include "pairing/fontid_index.h"
#include "pairing/identify_image.h"
#include "pairing/identify_service.h"
#include "security/service_hosts.h"

namespace zelk::pairing {
namespace {

// A list of names is a few kilobytes; a larger answer is not one.
constexpr std::size_t kMaxAnswerBytes = 16 * 1024 * 1024;

// A control character in a header value would let the key split or end the header.
bool usable_in_header(const std::string& key) {
    for (unsigned char c : key)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

AppError request_failed(const std::string& detail, const std::string& key) {
    return AppError::message(redact_key(std::string(IDENTIFY_SERVICE_ID) + " request failed: " + detail, key));
}

void ensure_index(db::Db& db) {
    if (!fontid_index_empty()) return;
    auto built = build_fontid_index(db);
    if (!built.empty()) store_fontid_index(std::move(built));
}

// A picture of some text: far smaller than this even at print resolution.
constexpr std::uintmax_t kMaxImageBytes = std::uintmax_t{32} << 20;

Result<std::string> read_file(const std::string& path) { return base::read_bounded_file(path, kMaxImageBytes); }

Result<std::string> post_image(const std::string& key, std::string bytes, const security::Transport& transport,
                               const security::TimeLimits& limits) {
    if (!usable_in_header(key)) return request_failed("the key holds a control character", key);
    security::HttpRequest request{
        .method = "POST",
        .url = security::https_origin(security::Service::FontIdentificationApi) + "/v1/identify",
        .headers = {{"Authorization", "Bearer " + key}, {"Content-Type", "application/octet-stream"}},
        .body = std::move(bytes),
        .limits = limits,
    };
    std::string body;
    auto head = security::https_request(request, transport, [&body](std::string_view chunk) {
        body.append(chunk);
        return body.size() <= kMaxAnswerBytes;
    });
    if (!head.ok()) {
        if (head.error().kind == base::ErrorKind::Io) return AppError::io(redact_key(head.error().detail, key));
        return request_failed(head.error().detail, key);
    }
    // Never followed: the key must not reach another host.
    if (security::is_redirect_status(head->status))
        return request_failed("redirect (" + std::to_string(head->status) + ") not followed", key);
    if (!base::is_valid_utf8(body)) return AppError::io("the service's answer is not UTF-8 text");
    return body;
}

}  // namespace

std::string redact_key(std::string text, const std::string& key) {
    if (key.empty()) return text;
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 10))
        text.replace(at, key.size(), "[redacted]");
    return text;
}

Result<std::vector<FontIdMatch>> identify_font(db::Db& db, const IdentifyRequest& request,
                                               const security::Transport& transport,
                                               const security::TimeLimits& limits) {
    if (!request.prefer_cloud) {
        ZELK_CHECK(validate_identify_image(request.image_path));
        ensure_index(db);
    }
    if (request.api_key.empty())
        return AppError::message("No API key set. Add your " + std::string(IDENTIFY_SERVICE_NAME) + " key in Settings.");
    ZELK_CHECK(validate_identify_image(request.image_path));
    ZELK_TRY(auto bytes, read_file(request.image_path));
    ZELK_TRY(auto body, post_image(request.api_key, std::move(bytes), transport, limits));
    auto answer = base::parse_json_bounded<Json>(body);
    if (!answer.ok()) return AppError::message("parse failed: " + answer.error().detail);

    std::unordered_set<std::string> families;
    {
        auto guard = db.conn();
        ZELK_TRY(families, library_family_set(*guard));
    }
    const Json* matches = identify_match_array(answer.value());
    if (!matches) return std::vector<FontIdMatch>{};
    return map_identify_matches(*matches, families);
}

}  // namespace zelk::pairing
