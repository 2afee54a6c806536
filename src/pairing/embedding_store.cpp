#include "pairing/embedding_store.h"

#include <bit>
#include <cstring>

namespace zelk::pairing {

std::vector<std::uint8_t> embedding_blob(const std::vector<float>& vector) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(vector.size() * 4);
    for (float value : vector) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return bytes;
}

Result<std::size_t> store_embeddings(db::Connection& conn, const std::vector<EmbeddingRow>& rows) {
    if (rows.empty()) return std::size_t{0};
    ZELK_TRY(auto tx, db::Transaction::begin_deferred(conn));
    {
        ZELK_TRY(auto insert, conn.prepare("INSERT OR REPLACE INTO font_embeddings "
                                           "(font_id, model_version, source, dim, embedding, computed_at) "
                                           "VALUES (?, ?, ?, ?, ?, ?)"));
        for (const auto& row : rows) {
            insert.reset();
            insert.bind_text(1, row.font_id)
                .bind_text(2, row.model_version)
                .bind_text(3, row.source)
                .bind_int64(4, static_cast<std::int64_t>(row.embedding.size()))
                .bind_blob(5, embedding_blob(row.embedding))
                .bind_text(6, row.computed_at);
            ZELK_CHECK(insert.exec());
        }
    }
    ZELK_CHECK(tx.commit());
    return rows.size();
}

}  // namespace zelk::pairing
