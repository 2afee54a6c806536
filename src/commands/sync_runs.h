#pragma once
// The one way organisation commands run the sync hook after a successful change. The count of
// runs lets the change paths be checked from outside without a sync folder.
#include <cstdint>

namespace zelk::db {
class Db;
}

namespace zelk::commands {

// Call with the catalog lock released: the hook takes it itself.
void run_sync_hook(db::Db& db);
// How often run_sync_hook ran in this process.
std::uint64_t sync_hook_runs();

}  // namespace zelk::commands
