#pragma once
// Whole font files kept in memory for the inspection commands: where a catalog font lives and its
// bytes, from a small process-wide cache of recently used fonts.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace zelk::db {
class Db;
}

namespace zelk::font_cache {

inline constexpr std::size_t FONT_CACHE_CAPACITY = 32;

// Immutable and shared: a holder keeps the bytes alive after the entry has left the cache.
using FontBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

struct FontSource {
    std::string path;
    std::uint64_t face_index = 0;
};

// The catalog row's path and the face its id names. Takes and releases the catalog lock.
Result<FontSource> resolve_font_source(db::Db& db, std::string_view font_id);

// The file's bytes under the font id; the path is read only on a miss, with no lock held.
Result<FontBytes> get_font_bytes(std::string_view font_id, const std::filesystem::path& path);

// Drops one font; ids that are not cached are ignored.
void invalidate(std::string_view font_id);
// Drops every font, for when the whole catalog is emptied.
void invalidate_all();

// How many fonts are held, and whether one is.
std::size_t cached_count();
bool is_cached(std::string_view font_id);

}  // namespace zelk::font_cache
