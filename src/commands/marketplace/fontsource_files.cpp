#include "base/bounded_json.h"
#include "base/logging.h"
#include "commands/marketplace/file_names.h"
#include "commands/marketplace/source_files.h"
#include "base/utf8.h"
#include "security/guarded_fetch.h"
#include "security/service_hosts.h"

namespace zelk::commands::marketplace {
namespace {

struct FontsourceFiles {
    std::vector<std::uint32_t> weights;
    bool variable = false;
};

// Unreadable metadata reads as no weights and static.
FontsourceFiles read_metadata(const std::vector<std::uint8_t>& body) {
    FontsourceFiles files;
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    auto parsed = base::parse_json_bounded<nlohmann::json>(base::lossy_utf8(text));
    if (!parsed.ok() || !parsed->is_object()) return files;
    const auto& doc = parsed.value();
    if (auto w = doc.find("weights"); w != doc.end() && w->is_array()) {
        for (const auto& e : *w) {
            if (e.is_number_unsigned() || (e.is_number_integer() && e.get<std::int64_t>() >= 0)) {
                files.weights.push_back(static_cast<std::uint32_t>(e.get<std::uint64_t>()));
            }
        }
    }
    if (auto v = doc.find("variable"); v != doc.end()) files.variable = v->is_boolean() && v->get<bool>();
    return files;
}

}  // namespace

std::vector<DownloadTarget> fontsource_file_list(std::string_view id, std::string_view family,
                                                 const security::Transport& transport) {
    std::string stem = file_safe_family(family);
    std::string origin = security::https_origin(security::Service::FontsourceApi);
    FontsourceFiles files;
    auto body = security::guarded_fetch(origin + "/v1/fonts/" + std::string(id), transport);
    if (body.ok()) {
        files = read_metadata(body.value());
    } else {
        base::log_debug(kLogTarget, "fontsource metadata for {} failed: {}", id, body.error().display());
    }
    if (files.weights.empty()) files.weights = {400};
    std::string cdn = security::https_origin(security::Service::FontsourceFiles) + "/fontsource/fonts/" + std::string(id);
    if (files.variable) return {{cdn + "@latest/standard-400.ttf", stem + "-variable.ttf"}};
    std::vector<DownloadTarget> targets;
    for (auto w : files.weights) {
        targets.push_back({fmt::format("{}@latest/latin-{}-normal.ttf", cdn, w), fmt::format("{}-{}.ttf", stem, w)});
    }
    return targets;
}

}  // namespace zelk::commands::marketplace
