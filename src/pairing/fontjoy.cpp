#include "pairing/fontjoy.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_set>

#include "base/bounded_json.h"
#include "base/identity.h"
#include "base/logging.h"
#include "db/timestamp.h"
#include "pairing/embedding_store.h"
#include "pairing/family_key.h"

namespace zelk::pairing::fontjoy {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::pairing::fontjoy";
// Thousands of families of a few hundred numbers each fit many times over.
constexpr std::uintmax_t kMaxVectorsBytes = 256u << 20;

struct Store {
    std::shared_mutex lock;
    VectorMap map;
};

Store& store() {
    static Store s;
    return s;
}

// One row per catalog family key that has a vector, named as the catalog first spells it.
Result<std::vector<EmbeddingRow>> seed_rows(db::Connection& conn, const VectorMap& vectors) {
    ZELK_TRY(auto query, conn.prepare("SELECT DISTINCT LOWER(TRIM(family_name)), family_name FROM fonts"));
    ZELK_TRY(auto families, family_rows(query));
    const std::string now = db::now_rfc3339();
    std::unordered_set<std::string> seen;
    std::vector<EmbeddingRow> rows;
    for (auto& [lowered, family] : families) {
        std::string key = normalize_family(family);
        if (seen.contains(key)) continue;
        auto found = vectors.find(key);
        if (found == vectors.end()) found = vectors.find(lowered);
        if (found == vectors.end()) continue;
        seen.insert(std::move(key));
        rows.push_back({std::move(family), std::string(kModelVersion), "fontjoy", found->second, now});
    }
    return rows;
}

// The seed runs while the store holds no row of this model version.
Status seed(db::Connection& conn, const VectorMap& vectors) {
    ZELK_TRY(auto count, conn.prepare("SELECT COUNT(*) FROM font_embeddings WHERE model_version = ?"));
    count.bind_text(1, kModelVersion);
    ZELK_TRY(bool row, count.step());
    ZELK_TRY(std::int64_t seeded, row ? count.get_int64(0) : Result<std::int64_t>(0));
    if (seeded >= 1) {
        base::log_debug(kTarget, "fontjoy vectors already seeded ({}), skipping", seeded);
        return base::ok_status();
    }
    ZELK_TRY(auto rows, seed_rows(conn, vectors));
    ZELK_TRY(std::size_t written, store_embeddings(conn, rows));
    base::log_info(kTarget, "seeded {} fontjoy cold-start embeddings", written);
    return base::ok_status();
}

}  // namespace

Result<VectorMap> vector_map_from_json(std::string_view text) {
    ZELK_TRY(auto json, base::parse_json_bounded<nlohmann::json>(text));
    if (!json.is_object()) return AppError::message("fontjoy vectors JSON is not an object");
    VectorMap map;
    // Object members come in byte order of their names.
    for (const auto& [name, value] : json.items()) {
        if (!value.is_array()) continue;
        std::vector<float> vector;
        for (const auto& element : value) {
            if (element.is_number()) vector.push_back(element.get<float>());
        }
        if (vector.empty()) continue;
        map.insert_or_assign(normalize_family(name), std::move(vector));
    }
    return map;
}

std::optional<std::vector<float>> vector_for_family(std::string_view family) {
    std::shared_lock read(store().lock);
    if (store().map.empty()) return std::nullopt;
    auto found = store().map.find(normalize_family(family));
    if (found == store().map.end()) return std::nullopt;
    return found->second;
}

Result<std::vector<std::pair<std::string, std::string>>> family_rows(db::Statement& statement) {
    return db::collect_rows<std::pair<std::string, std::string>>(
        statement, [](db::Statement& st) -> Result<std::pair<std::string, std::string>> {
            ZELK_TRY(std::string first, st.get_text(0));
            ZELK_TRY(std::string second, st.get_text(1));
            return std::pair{std::move(first), std::move(second)};
        });
}

void load_cold_start(const std::filesystem::path& resources_dir, db::Db& db) {
    if (resources_dir.empty()) return;
    const std::filesystem::path file = resources_dir / kVectorsFile;
    std::error_code ec;
    (void)std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(file, ec)) {
        base::log_debug(base::kAppTarget, "no fonts-vectors200.json bundled; skipping cold-start seed");
        return;
    }
    auto text = base::read_utf8_file(file, kMaxVectorsBytes);
    if (!text.ok()) {
        base::log_warn(base::kAppTarget, "fontjoy vectors read failed: {}", text.error().detail);
        return;
    }
    auto vectors = vector_map_from_json(text.value());
    if (!vectors.ok()) {
        if (vectors.error().kind == base::ErrorKind::Serialization) {
            base::log_warn(kTarget, "fontjoy vectors parse failed, skipping cold-start: {}", vectors.error().detail);
        } else {
            base::log_warn(kTarget, "fontjoy vectors JSON is not an object, skipping cold-start");
        }
        return;
    }
    Status seeded = base::ok_status();
    {
        auto guard = db.conn();
        seeded = seed(*guard, vectors.value());
    }
    if (!seeded.ok()) base::log_warn(base::kAppTarget, "fontjoy seed failed: {}", seeded.error().display());
    std::unique_lock write(store().lock);
    store().map = std::move(vectors.value());
}

}  // namespace zelk::pairing::fontjoy
