#pragma once
// Style duplicates: faces whose style vectors point the same way, clustered transitively.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "db/db.h"
#include "db/duplicates.h"
#include "db/font_record.h"
#include "pairing/fontjoy.h"

namespace zelk::pairing {

inline constexpr float kStyleSimilarityThreshold = 0.93f;
// All pairs are compared, so the list is capped to keep one call near a second.
inline constexpr std::int64_t kStyleFontLimit = 5000;

// A family's pre-computed vector, when there is one.
using FamilyVectorLookup = std::function<std::optional<std::vector<float>>(std::string_view family)>;

struct StyleCluster {
    std::string key;                   // the longest family name among the members
    std::vector<std::size_t> members;  // list positions, ascending
};

// Clusters of at least two fonts, largest first. A font uses its family's pre-computed vector
// when `lookup` has one, else its hand-crafted vector; the two kinds are never compared.
std::vector<StyleCluster> style_clusters(const std::vector<db::FontRecord>& fonts, const FamilyVectorLookup& lookup);

// "style" groups over the first fonts of the list order. The catalog lock is held only while the
// list is read, never while comparing.
Result<std::vector<db::DuplicateGroup>> find_style_duplicates(db::Db& db,
                                                              const FamilyVectorLookup& lookup = fontjoy::vector_for_family);

}  // namespace zelk::pairing
