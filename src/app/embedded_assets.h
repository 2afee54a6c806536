#pragma once
// The asset table generated from the built front end at build time.
#include "app/asset_table.h"

namespace zelk::app {

const AssetTable& embedded_assets();

}  // namespace zelk::app
