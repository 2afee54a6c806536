#pragma once
// The Google Fonts family list with the word for where it came from: a six-hour memory copy,
// the metadata endpoint, the Fontsource list, or the built-in list. It never fails.
#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "marketplace/google_fonts/gmeta_family.h"
#include "security/https_client.h"

namespace zelk::marketplace::google_fonts {

struct GoogleFontInfo {
    std::string family;
    std::string category;
    std::vector<std::string> variants;  // "400", "400italic", ...

    bool operator==(const GoogleFontInfo&) const = default;
};

struct GoogleFontList {
    std::vector<GoogleFontInfo> fonts;
    std::string source;  // "google-metadata", "fontsource", "offline" or "cache"
};

struct OfflineFamily {
    std::string_view family;
    std::string_view category;
    std::string_view variants;  // separated by spaces
};
extern const std::array<OfflineFamily, 32> GOOGLE_OFFLINE_FAMILIES;
std::vector<GoogleFontInfo> offline_font_list();

// Rows of the kept metadata families, sorted stably by their Unicode lower-case names.
std::vector<GoogleFontInfo> rows_from_metadata(const std::vector<GMetaFamily>& families);

// A Fontsource list body as rows, in its order; the error is the reader's text.
Result<std::vector<GoogleFontInfo>> fontsource_font_rows(std::string_view body);
// The Fontsource list as rows, in its order. Errors: "fontsource API request failed: ...",
// "fontsource read failed: ..." and "fontsource parse failed: ...".
Result<std::vector<GoogleFontInfo>> fetch_fontsource_font_list(const security::Transport& transport = {});

inline constexpr std::chrono::seconds GOOGLE_LIST_TTL{21'600};

// The memory copy: three cells, each behind its own lock. A reader holds the stamp's lock
// while it takes the list's; a store takes one lock at a time.
class GoogleListCache {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit GoogleListCache(Clock now = std::chrono::steady_clock::now) : now_(std::move(now)) {}

    // A copy of the list stored at most GOOGLE_LIST_TTL ago, with its word ("cache" if none).
    std::optional<GoogleFontList> fresh_copy();
    void store(const std::vector<GoogleFontInfo>& fonts, std::string_view source);

private:
    Clock now_;
    std::mutex cached_at_mutex_;
    std::optional<std::chrono::steady_clock::time_point> cached_at_;
    std::mutex list_mutex_;
    std::optional<std::vector<GoogleFontInfo>> list_;
    std::mutex source_mutex_;
    std::optional<std::string> source_;
};

// The one copy of the process.
GoogleListCache& google_list_cache();

GoogleFontList google_font_list(bool force_refresh, const security::Transport& transport = {},
                                GoogleListCache& cache = google_list_cache());

}  // namespace zelk::marketplace::google_fonts
