#pragma once
// A cap on the bytes of font files that all scan workers together hold in memory: a worker
// waits for its file's share before reading it, so the peak does not grow with the number of
// workers times the largest file.
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace zelk::index {

// What the scans of one process may hold at once; with kMaxFontFileBytes per file, at least
// two of the largest files fit.
inline constexpr std::size_t kScanBytesInMemory = std::size_t{512} << 20;

class ReadBudget {
public:
    explicit ReadBudget(std::size_t capacity) : capacity_(capacity) {}
    ReadBudget(const ReadBudget&) = delete;
    ReadBudget& operator=(const ReadBudget&) = delete;

    // Bytes taken until it dies.
    class Lease {
    public:
        Lease(ReadBudget& budget, std::size_t bytes) : budget_(&budget), bytes_(bytes) {}
        Lease(Lease&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
        Lease& operator=(Lease&&) = delete;
        ~Lease();

    private:
        ReadBudget* budget_;
        std::size_t bytes_;
    };

    // Waits until `bytes` fit beside what is taken. A request larger than the whole budget is
    // granted when nothing else is held, so it never waits forever.
    Lease take(std::size_t bytes);
    std::size_t in_use() const;

private:
    void give_back(std::size_t bytes);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable freed_;
    std::size_t in_use_ = 0;
};

// The one budget every scan of the process shares.
ReadBudget& scan_read_budget();

}  // namespace zelk::index
