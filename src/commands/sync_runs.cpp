/*
 * Counts each hook run in a process-wide atomic, then calls the hook.
 */
#include "commands/sync_runs.h"

#include <atomic>

#include "commands/sync_hook.h"

namespace zelk::commands {
namespace {
std::atomic<std::uint64_t> runs{0};
}

void run_sync_hook(db::Db& db) {
    // Relaxed order is enough: the counter guards no other data.
    runs.fetch_add(1, std::memory_order_relaxed);
    sync_after_mutation(db);
}

std::uint64_t sync_hook_runs() { return runs.load(std::memory_order_relaxed); }

}  // namespace zelk::commands
