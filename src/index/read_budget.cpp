/*
 * Keeps one running count of bytes in use under a mutex: take blocks until a request fits, and the
 * lease's destructor returns the share and wakes the waiters.
 */
#include "index/read_budget.h"

#include <algorithm>

namespace zelk::index {

ReadBudget::Lease::~Lease() {
    if (budget_) budget_->give_back(bytes_);
}

ReadBudget::Lease ReadBudget::take(std::size_t bytes) {
    std::unique_lock lock(mutex_);
    // An oversized request granted alone can push in_use_ past capacity_; the min then makes the
    // room 0 instead of letting the unsigned subtraction wrap.
    freed_.wait(lock, [&] { return in_use_ == 0 || bytes <= capacity_ - std::min(in_use_, capacity_); });
    in_use_ += bytes;
    return Lease(*this, bytes);
}

std::size_t ReadBudget::in_use() const {
    std::lock_guard lock(mutex_);
    return in_use_;
}

void ReadBudget::give_back(std::size_t bytes) {
    {
        std::lock_guard lock(mutex_);
        in_use_ -= bytes;
    }
    freed_.notify_all();
}

ReadBudget& scan_read_budget() {
    static ReadBudget budget(kScanBytesInMemory);
    return budget;
}

}  // namespace zelk::index
