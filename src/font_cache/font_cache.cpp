/*
 * Serves whole font files from a process-wide map guarded by one mutex, dropping the least
 * recently used beyond a fixed capacity. A request looks in the map, releases the lock while it
 * reads the file on a miss, then locks again to store the bytes. Access to the map goes through a
 * guard object that also tracks whether an exception interrupted a holder.
 */
#include "font_cache/font_cache.h"

#include <mutex>
#include <unordered_map>

#include "base/panic.h"
#include "db/db.h"
#include "db/font_record.h"
#include "db/font_store.h"
#include "index/font_file.h"

namespace zelk::font_cache {
namespace {

struct Entry {
    FontBytes bytes;
    std::uint64_t last_use = 0;
};

struct Cache {
    std::mutex mutex;
    // Once set, this is not cleared again, and each later Locked panics.
    bool poisoned = false;
    std::unordered_map<std::string, Entry> entries;
    // Raised under the lock by each get_font_bytes pass; a larger stamp in an entry means a more
    // recent use.
    std::uint64_t ticks = 0;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

// Holds the cache lock; unwinding out of its scope poisons the cache for good.
class Locked {
public:
    // The exception count is stored so the destructor can tell a new exception from one already
    // unwinding when the guard was made.
    Locked() : c_(cache()), lock_(c_.mutex), uncaught_(std::uncaught_exceptions()) {
        if (c_.poisoned) {
            lock_.unlock();
            base::panic("font cache poisoned");
        }
    }
    // This body runs before `lock_` is destroyed, so the flag is written while the mutex is still
    // held.
    ~Locked() {
        if (lock_.owns_lock() && std::uncaught_exceptions() > uncaught_) c_.poisoned = true;
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    Cache* operator->() { return &c_; }

private:
    Cache& c_;
    std::unique_lock<std::mutex> lock_;
    int uncaught_;
};

// Scans for the smallest stamp, so the entry just stored, which has the largest, stays.
void evict_beyond_capacity(Cache& c) {
    while (c.entries.size() > FONT_CACHE_CAPACITY) {
        auto oldest = c.entries.begin();
        for (auto it = c.entries.begin(); it != c.entries.end(); ++it) {
            if (it->second.last_use < oldest->second.last_use) oldest = it;
        }
        c.entries.erase(oldest);
    }
}

}  // namespace

Result<FontSource> resolve_font_source(db::Db& db, std::string_view font_id) {
    auto guard = db.conn();
    ZELK_TRY(auto row, db::get_font_by_id(*guard, font_id));
    return FontSource{std::move(row.path), db::face_index_of(row.id)};
}

Result<FontBytes> get_font_bytes(std::string_view font_id, const std::filesystem::path& path) {
    {
        Locked c;
        auto tick = ++c->ticks;
        auto it = c->entries.find(std::string(font_id));
        if (it != c->entries.end()) {
            it->second.last_use = tick;
            return it->second.bytes;
        }
    }
    // A failed read returns here and leaves the cache unchanged.
    ZELK_TRY(auto read, index::read_file_bytes(path));
    FontBytes bytes = std::make_shared<const std::vector<std::uint8_t>>(std::move(read));
    Locked c;
    auto tick = ++c->ticks;
    // Another thread may have stored the same font during the read. Its entry is replaced, and its
    // holders keep their own shared bytes.
    c->entries.insert_or_assign(std::string(font_id), Entry{bytes, tick});
    evict_beyond_capacity(*c.operator->());
    return bytes;
}

void invalidate(std::string_view font_id) {
    Locked c;
    c->entries.erase(std::string(font_id));
}

void invalidate_all() {
    Locked c;
    c->entries.clear();
}

std::size_t cached_count() {
    Locked c;
    return c->entries.size();
}

bool is_cached(std::string_view font_id) {
    Locked c;
    return c->entries.contains(std::string(font_id));
}

}  // namespace zelk::font_cache
