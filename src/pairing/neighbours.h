#pragma once
// Library fonts ranked by likeness to a query: fonts like one font, and weekly discovery from
// the user's favorites or recently viewed fonts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "db/db.h"
#include "db/font_record.h"
#include "pairing/handcrafted_features.h"
#include "pairing/partner_rules.h"

namespace zelk::pairing {

inline constexpr std::int64_t kNeighbourPoolSize = 5000;
inline constexpr std::uint64_t kMaxNeighbours = 100;

struct SimilarFont {
    std::string font_id;
    std::string family_name;
    std::string subfamily_name;
    db::FontCategory category = db::FontCategory::SansSerif;
    float similarity = 0;     // 0..1, higher is more alike
    std::string_view source;  // "fontjoy" or "heuristic"
};

// Keys fontId, familyName, subfamilyName, category, similarity, source.
Json to_json(const SimilarFont& font);

// Both rankings keep the candidates partner_rules lets through beside the anchors, sort stably
// by similarity and keep each family's most similar face, then `limit` of them.
// By the families' pre-computed vectors; a candidate whose family has none is left out.
std::vector<SimilarFont> fontjoy_neighbours(const std::vector<float>& query, const Anchors& anchors,
                                            const std::vector<db::FontRecord>& candidates, std::size_t limit);
// By the hand-crafted features; a zero vector on either side gives 0.5.
std::vector<SimilarFont> heuristic_neighbours(const FeatureVector& query, const Anchors& anchors,
                                              const std::vector<db::FontRecord>& candidates, std::size_t limit);

// limit 12 when absent, else 1..100. By the target family's vector when it has one, else by its
// features; the target is the anchor. A missing id is the database's no-rows error.
Result<std::vector<SimilarFont>> find_similar_fonts(db::Db& db, std::string_view id, std::optional<std::uint64_t> limit);

// limit 20 when absent, else 1..100; the `exclude_recent` most recently viewed fonts (100 when
// absent) count as known. Seeds are the favorites, or without any the recent fonts, and are the
// anchors; known fonts never come back. Unreadable favorites or recents count as none.
Result<std::vector<SimilarFont>> discover_weekly(db::Db& db, std::optional<std::uint64_t> limit,
                                                 std::optional<std::uint64_t> exclude_recent);

}  // namespace zelk::pairing
