#pragma once
// Runs after every successful change of the user's organisation data.
namespace zelk::db {
class Db;
}

namespace zelk::commands {

// Pushes the change to the sync folder when sync is on. Takes the catalog lock itself, so it
// must be called without it; a failure is logged here and never reaches the caller.
void sync_after_mutation(db::Db& db);

}  // namespace zelk::commands
