#pragma once
// Whether the tables every font needs are long enough to be read, from the raw table bytes.
#include <cstdint>
#include <optional>

#include "index/sfnt.h"

namespace zelk::index {

// Listed in the table directory and at least as long as its header and arrays declare.
// hmtx also needs a readable hhea for its metric count.
bool table_readable(const FaceTables& face, std::uint32_t tag);

// usWeightClass of a readable OS/2 table.
std::optional<std::uint16_t> os2_weight_class(const FaceTables& face);

// A GSUB with a complete header and a feature list inside the table that holds a record of the tag.
bool gsub_lists_feature(const FaceTables& face, std::uint32_t feature_tag);

}  // namespace zelk::index
