#pragma once
// Start-up: the fonts remembered with the temporary scope come back for this login session.
#include <memory>

#include "activation/registry.h"
#include "db/db.h"

namespace zelk::activation {

// A new registry holding every temporary row's font that loaded again. Rows whose font left the
// catalog are skipped silently, a font that fails to load is logged; no row is changed.
// Permanent fonts come back by themselves at login and are left alone.
std::shared_ptr<Registry> reactivate_temporary(db::Db& db);

}  // namespace zelk::activation
