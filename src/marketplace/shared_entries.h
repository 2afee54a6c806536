#pragma once
// The list a catalogue refresh gathers: every source worker appends its entries to it in one
// step, under its lock, so one source's entries arrive together and in order.
#include <mutex>
#include <vector>

#include "marketplace/entry.h"

namespace zelk::marketplace {

struct SharedEntries {
    std::mutex mutex;
    std::vector<MarketplaceEntry> entries;
};

void append_entries(SharedEntries& shared, std::vector<MarketplaceEntry> entries);

}  // namespace zelk::marketplace
