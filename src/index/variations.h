#pragma once
// Variation axes and named instances from the fvar table.
#include <vector>

#include "db/font_record.h"
#include "index/name_table.h"
#include "index/sfnt.h"

namespace zelk::index {

// fvar present, at least 16 bytes, axisCount not 0.
bool is_variable_face(const FaceTables& face);
std::vector<db::VariationAxis> variation_axes(const FaceTables& face, const NameIndex& names);
std::vector<db::NamedInstance> named_instances(const FaceTables& face, const NameIndex& names);

}  // namespace zelk::index
