#pragma once
// The design-file font audit: which font families a design document names, how often, and
// whether the library holds them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/json.h"

namespace zelk::db {
class Db;
}

namespace zelk::index {

// Design exports run to tens of megabytes; the parsed tree takes many times the text.
inline constexpr std::uintmax_t kMaxDesignDocumentBytes = 64u << 20;
// PostScript names are matched against this many faces of the list order; families against all.
inline constexpr std::int64_t kLibraryFontLimit = 5000;

struct FontUsage {
    std::string family;                          // as the document spells it
    std::optional<std::string> postscript_name;  // of the last object, in walk order, that gave one
    std::uint64_t node_count = 0;
    bool installed = false;
};

// Lower-cased names the library holds.
struct LibraryNames {
    std::unordered_set<std::string> families;
    std::unordered_set<std::string> postscript_names;
};

// One usage per distinct family text, in the order the walk first met them. Objects are handled
// before their members, members in ascending byte order of their keys.
std::vector<FontUsage> collect_font_usages(const nlohmann::json& document);

// Marks each usage installed or missing and writes the answer: installed first, then by node
// count, largest first.
Json audit_answer(std::vector<FontUsage> usages, const LibraryNames& library);

// The whole command: reads and walks the document without the catalog lock, then takes the lock
// once for each of the two library reads.
Result<Json> scan_design_fonts(db::Db& db, const std::filesystem::path& path);

}  // namespace zelk::index
