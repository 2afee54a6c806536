#include "marketplace/shared_entries.h"

#include <iterator>

namespace zelk::marketplace {

void append_entries(SharedEntries& shared, std::vector<MarketplaceEntry> entries) {
    std::lock_guard lock(shared.mutex);
    shared.entries.insert(shared.entries.end(), std::make_move_iterator(entries.begin()),
                          std::make_move_iterator(entries.end()));
}

}  // namespace zelk::marketplace
