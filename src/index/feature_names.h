#pragma once
// Layout feature entries as the GSUB and GPOS feature lists give them, their canonical order
// and their display names.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "db/font_record.h"

namespace zelk::index {

struct FeatureEntry {
    std::array<std::uint8_t, 4> tag{};
    std::string_view table;  // "GSUB" or "GPOS"
    bool operator==(const FeatureEntry&) const = default;
};

// Sorted by tag bytes, then table name; an entry equal to the one before it is dropped.
std::vector<FeatureEntry> sort_feature_entries(std::vector<FeatureEntry> entries);
// "Unknown feature" for any tag without a display name.
std::string_view feature_display_name(std::string_view tag);
// One FeatureInfo per entry whose tag reads as non-empty UTF-8, in the given order.
std::vector<db::FeatureInfo> feature_infos(std::span<const FeatureEntry> entries);

}  // namespace zelk::index
