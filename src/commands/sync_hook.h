#pragma once
// The hook organisation commands run after a successful change, with the catalog lock released.
namespace zelk::db {
class Db;
}

namespace zelk::commands {

// The sync engine fills this in with its folder push; it never fails the calling command.
inline void sync_after_mutation(db::Db& /*db*/) {}

}  // namespace zelk::commands
