/*
 * Reads collections, tags, favourites and sample texts through one connection into a single
 * document, moving the strings out of the rows. An error caught by one of the ZELK_TRY steps ends
 * the build, so a half-filled document is not returned. Collections keep their stored ids and
 * parent ids, which preserve the shape of the tree.
 */
#include "sync_engine/build_export.h"

#include "db/collections.h"
#include "db/tags.h"
#include "db/timestamp.h"
#include "db/user_data.h"

namespace zelk::sync_engine {
namespace {

constexpr std::size_t kLastWalkedPosition = 10'000;

Result<std::vector<db::Collection>> walk_collections(db::Connection& conn) {
    ZELK_TRY(auto list, db::list_collections(conn, std::nullopt));
    // The list is also the queue: children are appended while at moves forward, so the size is
    // read afresh each turn. Rows past position 10,000 stay in the list without having their
    // children looked up.
    for (std::size_t at = 0; at < list.size() && at <= kLastWalkedPosition; ++at) {
        // Uses an index, not an iterator, because push_back may move the list's storage.
        ZELK_TRY(auto children, db::list_collections(conn, list[at].id));
        for (auto& child : children) list.push_back(std::move(child));
    }
    return list;
}

// Unreadable rows are skipped and a failing step ends the list; only preparing fails the build.
Result<std::vector<std::string>> tag_font_ids(db::Connection& conn, std::int64_t tag_id) {
    ZELK_TRY(auto st, conn.prepare("SELECT font_id FROM font_tags WHERE tag_id = ?"));
    st.bind_int64(1, tag_id);
    std::vector<std::string> ids;
    for (;;) {
        auto row = st.step();
        if (!row.ok() || !row.value()) return ids;
        if (auto id = st.get_text(0); id.ok()) ids.push_back(std::move(id).value());
    }
}

Result<std::vector<TextPair>> text_pairs(db::Connection& conn, std::string_view sql) {
    ZELK_TRY(auto st, conn.prepare(sql));
    return db::collect_text_pairs(st);
}

}  // namespace

Result<ExportDocument> build_export_document(db::Connection& conn) {
    ExportDocument doc;
    ZELK_TRY(auto collections, walk_collections(conn));
    for (auto& c : collections) {
        ExportCollection out{.oldId = c.id,
                             .name = std::move(c.name),
                             .type = std::move(c.type),
                             .ruleJson = std::move(c.rule_json),
                             .oldParentId = c.parent_id,
                             .fontIds = {}};
        // A smart collection goes out with its rule and an empty font list; the others have their
        // fonts looked up.
        if (out.type != "smart") {
            ZELK_TRY(out.fontIds, db::collection_font_ids(conn, c.id));
        }
        doc.collections.push_back(std::move(out));
    }
    ZELK_TRY(auto tags, db::list_tags(conn));
    for (auto& t : tags) {
        ZELK_TRY(auto ids, tag_font_ids(conn, t.id));
        doc.tags.push_back({.name = std::move(t.name), .color = std::move(t.color), .fontIds = std::move(ids)});
    }
    ZELK_TRY(doc.favorites, text_pairs(conn, "SELECT font_id, added_at FROM favorites ORDER BY added_at DESC"));
    ZELK_TRY(doc.samples, text_pairs(conn, "SELECT font_id, sample_text FROM font_user_data WHERE sample_text != ''"));
    doc.exportedAt = db::now_rfc3339();
    doc.formatVersion = EXPORT_FORMAT_VERSION;
    return doc;
}

}  // namespace zelk::sync_engine
