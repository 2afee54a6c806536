/*
 * Collects the feature tags of GSUB and GPOS into one list, then derives the summary flags from
 * that list. A flag is set when either table names the tag, since the summary does not look at
 * which table an entry came from. A missing or malformed table adds no entries and does not stop
 * the other.
 */
#include "index/layout_features.h"

namespace zelk::index {

namespace {

void append_entries(const FaceTables& face, const char (&name)[5], std::vector<FeatureEntry>& out) {
    auto t = face.table(make_tag(name));
    if (!t || t->size() < 4) return;
    auto major = *read_u16(*t, 0), minor = *read_u16(*t, 2);
    // Version 1.0 headers take 10 bytes; later 1.x ones add a 32-bit offset, making 14.
    std::size_t header = (major == 1 && minor != 0) ? 14 : 10;
    if (t->size() < header) return;
    std::size_t list = *read_u16(*t, 6);
    if (list == 0) return;
    auto count = read_u16(*t, list);
    // The list is taken whole or not at all: 3 records need 18 bytes after the count, and a
    // shorter table adds none.
    if (!count || !fits(*t, list + 2, std::size_t{*count} * 6)) return;
    std::string_view table = name[1] == 'S' ? "GSUB" : "GPOS";
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t at = list + 2 + i * 6;
        out.push_back({{(*t)[at], (*t)[at + 1], (*t)[at + 2], (*t)[at + 3]}, table});
    }
}

bool has_tag(const std::vector<FeatureEntry>& entries, const char (&tag)[5]) {
    for (const auto& e : entries) {
        // Entry tags are unsigned bytes while plain char may be signed, hence the casts.
        if (e.tag[0] == std::uint8_t(tag[0]) && e.tag[1] == std::uint8_t(tag[1]) && e.tag[2] == std::uint8_t(tag[2]) &&
            e.tag[3] == std::uint8_t(tag[3])) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<FeatureEntry> feature_entries(const FaceTables& face) {
    std::vector<FeatureEntry> entries;
    append_entries(face, "GSUB", entries);
    append_entries(face, "GPOS", entries);
    return entries;
}

db::OpenTypeFeatures summarize_features(const std::vector<FeatureEntry>& entries) {
    db::OpenTypeFeatures f;
    f.ligatures = has_tag(entries, "liga");
    f.small_caps = has_tag(entries, "smcp");
    f.old_style_figures = has_tag(entries, "onum");
    f.contextual_alternates = has_tag(entries, "calt");
    f.swashes = has_tag(entries, "swsh");
    for (std::uint32_t n = 1; n <= 20; ++n) {
        // Builds "ss01" to "ss20": 7 gives '0' and '7'. The final zero fills the five-char array
        // has_tag takes. Looping over numbers keeps the sets ascending and free of repeats.
        char tag[5] = {'s', 's', char('0' + n / 10), char('0' + n % 10), 0};
        if (has_tag(entries, tag)) f.stylistic_sets.push_back(n);
    }
    f.all_features = feature_infos(sort_feature_entries(entries));
    return f;
}

}  // namespace zelk::index
