#include <charconv>

#include <fmt/format.h>

#include "commands/marketplace/file_names.h"
#include "commands/marketplace/source_files.h"
#include "base/utf8.h"
#include "security/guarded_fetch.h"
#include "security/query_value.h"
#include "security/service_hosts.h"

namespace zelk::commands::marketplace {
namespace {

std::string_view trim(std::string_view s) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

// The text after the first `marker` up to `end`, stopping early at a second `marker`.
std::string_view value_after(std::string_view piece, std::string_view marker, char end) {
    auto start = piece.find(marker);
    if (start == std::string_view::npos) return {};
    auto rest = piece.substr(start + marker.size());
    auto stop = std::min(rest.find(end), rest.find(marker));
    return rest.substr(0, stop);
}

std::uint32_t piece_weight(std::string_view piece) {
    if (piece.find("font-weight:") == std::string_view::npos) return 400;
    auto text = trim(value_after(piece, "font-weight:", ';'));
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::uint32_t weight = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), weight);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return 400;
    return weight;
}

std::string piece_url(std::string_view piece) {
    auto url = trim(value_after(piece, "url(", ')'));
    while (!url.empty() && (url.front() == '"' || url.front() == '\'')) url.remove_prefix(1);
    while (!url.empty() && (url.back() == '"' || url.back() == '\'')) url.remove_suffix(1);
    return std::string(url);
}

}  // namespace

std::vector<DownloadTarget> google_css_targets(std::string_view css, std::string_view stem) {
    std::vector<DownloadTarget> targets;
    std::size_t start = 0;
    for (;;) {
        auto close = css.find('}', start);
        auto piece = css.substr(start, close == std::string_view::npos ? std::string_view::npos : close - start);
        if (piece.find("url(") != std::string_view::npos) {
            std::string url = piece_url(piece);
            std::string name = fmt::format("{}-{}.{}", stem, piece_weight(piece), extension_from_url(url, "ttf"));
            targets.push_back({std::move(url), std::move(name)});
        }
        if (close == std::string_view::npos) return targets;
        start = close + 1;
    }
}

Result<std::vector<DownloadTarget>> google_css_file_list(std::string_view family, const security::Transport& transport) {
    std::string url = security::https_origin(security::Service::GoogleFontsCss) +
                      "/css2?family=" + security::query_value(family) + ":wght@100;200;300;400;500;600;700;800;900";
    ZELK_TRY(auto body, security::guarded_fetch(url, transport));
    std::string css = base::lossy_utf8(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
    auto targets = google_css_targets(css, file_safe_family(family));
    if (targets.empty()) return AppError::message(fmt::format("google: could not resolve any weights for {}", family));
    return targets;
}

}  // namespace zelk::commands::marketplace
