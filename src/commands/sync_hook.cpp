/*
 * Defines the one-argument hook with an empty body: calling it changes nothing.
 */
#include "commands/sync_hook.h"

namespace zelk::commands {

void sync_after_mutation(db::Db&) {}

}  // namespace zelk::commands
