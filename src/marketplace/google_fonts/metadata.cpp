#include "marketplace/google_fonts/metadata.h"

#include "base/text_case.h"
#include "marketplace/listing_request.h"
#include "security/service_hosts.h"

namespace zelk::marketplace::google_fonts {

std::vector<GMetaFamily> metadata_families(std::string_view body) {
    std::vector<GMetaFamily> families;
    while (!body.empty()) {
        std::size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        line = base::trim_unicode_white_space(line);
        if (!line.starts_with('{')) continue;
        if (auto family = parse_gmeta_family(line); family.ok()) families.push_back(std::move(family).value());
    }
    return families;
}

Result<std::vector<GMetaFamily>> fetch_metadata_families(const security::Transport& transport) {
    security::HttpRequest request{.url = security::https_origin(security::Service::GoogleFontsSite) + "/metadata/fonts",
                                  .headers = {{"User-Agent", std::string(kUserAgent)}},
                                  .limits = listing_time_limits()};
    ZELK_TRY(auto body, get_listing(std::move(request), transport, "google metadata request failed",
                                    "google metadata read failed"));
    auto families = metadata_families(body);
    if (families.empty()) return AppError::message("google metadata returned zero families");
    return families;
}

}  // namespace zelk::marketplace::google_fonts
