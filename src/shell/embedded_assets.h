#pragma once
// The asset table generated from the built front end at build time.
#include "shell/asset_table.h"

namespace zelk::shell {

const AssetTable& embedded_assets();

}  // namespace zelk::shell
