#pragma once
// Pre-computed style vectors of font families, read from a resource file at start, and the
// one-time copy of those of the catalog's families into the embedding store.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"
#include "db/db.h"

namespace zelk::pairing::fontjoy {

// In the application's resource folder.
inline constexpr std::string_view kVectorsFile = "fonts-vectors200.json";
inline constexpr std::string_view kModelVersion = "fontjoy-200";

// Family key -> vector; lengths may differ between families.
using VectorMap = std::unordered_map<std::string, std::vector<float>>;

// Members in byte order of their names; the numbers of each array, in order, as floats. A member
// whose value is not an array or holds no number is left out; a later name of the same key wins.
// A Serialization error when the text is not JSON, a Message one when it is not an object.
Result<VectorMap> vector_map_from_json(std::string_view text);

// A copy of the family's vector, or nothing when the family has none. Never fails.
std::optional<std::vector<float>> vector_for_family(std::string_view family);

// The two text columns of each row of `statement`; a column that is not text ends the read with
// its error.
Result<std::vector<std::pair<std::string, std::string>>> family_rows(db::Statement& statement);

// Start-up: reads the vectors file of `resources_dir`, seeds the embedding store
// with the vectors of the catalog's families while it holds none, then fills the vector map.
// Every failure is logged and skipped. An empty `resources_dir` skips the step.
void load_cold_start(const std::filesystem::path& resources_dir, db::Db& db);

}  // namespace zelk::pairing::fontjoy
