#pragma once
// Rows of the catalog's font_embeddings table: one vector per name and model version.
#include <cstddef>
#include <string>
#include <vector>

#include "base/error.h"
#include "db/db.h"

namespace zelk::pairing {

struct EmbeddingRow {
    std::string font_id;
    std::string model_version;
    std::string source;
    std::vector<float> embedding;
    std::string computed_at;
};

// Little-endian IEEE 754 singles, four bytes each.
std::vector<std::uint8_t> embedding_blob(const std::vector<float>& vector);

// Inserts or replaces every row in one transaction and answers how many it wrote; on a failure
// nothing is kept. The caller holds the catalog lock.
Result<std::size_t> store_embeddings(db::Connection& conn, const std::vector<EmbeddingRow>& rows);

}  // namespace zelk::pairing
