#pragma once
// Which font families are commonly used together, and how strongly: a built-in table and the
// pairs imported from CSV files during this run. Families meet under normalize_family.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"

namespace zelk::pairing {

struct CooccurrenceRow {
    std::string_view family_a;
    std::string_view family_b;
    float weight;
};

inline constexpr std::size_t kBuiltinCooccurrenceRows = 104;
extern const std::array<CooccurrenceRow, kBuiltinCooccurrenceRows> BUILTIN_COOCCURRENCE;

// Family key -> (neighbour key, weight) in insertion order; every pair is listed both ways and
// may repeat with other weights (a lookup takes the largest).
using CooccurrenceMap = std::unordered_map<std::string, std::vector<std::pair<std::string, float>>>;

// Built from the table on first use and never changed after: read it without a lock.
const CooccurrenceMap& builtin_cooccurrence_map();
// The imported pairs, copied whole under the store's read lock.
CooccurrenceMap user_cooccurrence_snapshot();

// The largest weight either map lists for the two families; 0 when none does, never below 0.
float cooccur_weight(std::string_view family_a, std::string_view family_b);

struct CsvImport {
    std::size_t kept = 0;
    std::size_t skipped = 0;
};

// Pairs of one CSV text, weights divided by the text's largest, added to the user map under one
// write lock.
CsvImport import_cooccurrence_text(std::string_view text);
// The same for a file; "read failed: <cause>" when it is missing, unreadable or not UTF-8.
Result<CsvImport> import_cooccurrence_csv(const std::filesystem::path& path);

}  // namespace zelk::pairing
