#pragma once
// The layout features a face's GSUB and GPOS feature lists name, and their summary.
#include <vector>

#include "db/font_record.h"
#include "index/feature_names.h"
#include "index/sfnt.h"

namespace zelk::index {

// One entry per feature record, GSUB first, in record order, repeats included.
std::vector<FeatureEntry> feature_entries(const FaceTables& face);
db::OpenTypeFeatures summarize_features(const std::vector<FeatureEntry>& entries);

}  // namespace zelk::index
