#include "sync_engine/import_document.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "db/collections.h"
#include "db/tags.h"
#include "db/timestamp.h"
#include "db/user_data.h"

namespace zelk::sync_engine {
namespace {

using FontIdSet = std::unordered_set<std::string>;

// Unreadable rows are left out; a failing step ends the reading early.
Result<FontIdSet> local_font_ids(db::Connection& conn) {
    ZELK_TRY(auto st, conn.prepare("SELECT id FROM fonts"));
    FontIdSet ids;
    for (;;) {
        auto row = st.step();
        if (!row.ok() || !row.value()) return ids;
        if (auto id = st.get_text(0); id.ok()) ids.insert(std::move(id).value());
    }
}

// The first collection of this name, type and parent; two roots count as the same parent.
Result<std::optional<std::int64_t>> find_collection(db::Connection& conn, const std::string& name,
                                                    const std::string& type, std::optional<std::int64_t> parent) {
    ZELK_TRY(auto st, conn.prepare("SELECT id FROM collections WHERE name = ?1 AND type = ?2 AND parent_id IS ?3 LIMIT 1"));
    st.bind_text(1, name).bind_text(2, type);
    if (parent)
        st.bind_int64(3, *parent);
    else
        st.bind_null(3);
    ZELK_TRY(bool found, st.step());
    if (!found) return std::optional<std::int64_t>{};
    ZELK_TRY(auto id, st.get_int64(0));
    return std::optional<std::int64_t>{id};
}

// toggle_favorite opens a transaction of its own, which cannot nest in the import's; the font is
// known not to be a favourite here. The import's time, not the document's, is stored.
Status add_favorite(db::Connection& conn, const std::string& font_id) {
    ZELK_TRY(auto st, conn.prepare("INSERT INTO favorites (font_id, added_at) VALUES (?, ?)"));
    st.bind_text(1, font_id).bind_text(2, db::now_rfc3339());
    return st.exec();
}

}  // namespace

Json import_result_json(const ImportResult& r) {
    return Json{{"collectionsCreated", r.collectionsCreated}, {"tagsCreated", r.tagsCreated},
                {"favoritesAdded", r.favoritesAdded},         {"samplesSet", r.samplesSet},
                {"fontsResolved", r.fontsResolved},           {"fontsMissing", r.fontsMissing}};
}

Result<ImportResult> import_document(db::Connection& conn, const ExportDocument& doc) {
    if (doc.formatVersion > EXPORT_FORMAT_VERSION)
        return AppError::message("export format version " + std::to_string(doc.formatVersion) +
                                 " is newer than this build supports (" + std::to_string(EXPORT_FORMAT_VERSION) +
                                 ")");
    ImportResult result;
    ZELK_TRY(auto fonts, local_font_ids(conn));
    auto known = [&](const std::string& id) {
        const bool found = fonts.count(id) != 0;
        ++(found ? result.fontsResolved : result.fontsMissing);
        return found;
    };
    std::unordered_map<std::int64_t, std::int64_t> collection_ids;
    for (const auto& c : doc.collections) {
        std::optional<std::int64_t> parent;
        if (c.oldParentId)
            if (auto it = collection_ids.find(*c.oldParentId); it != collection_ids.end()) parent = it->second;
        ZELK_TRY(auto id, find_collection(conn, c.name, c.type, parent));
        if (!id) {
            std::optional<std::string_view> rule;
            if (c.ruleJson) rule = *c.ruleJson;
            ZELK_TRY(id, db::insert_collection(conn, c.name, c.type, rule, parent));
            ++result.collectionsCreated;
        }
        collection_ids[c.oldId] = *id;
        if (c.type != "static") continue;
        for (const auto& font : c.fontIds)
            if (known(font))
                if (auto added = db::insert_collection_font(conn, *id, font); !added.ok()) return added.take_error();
    }
    for (const auto& t : doc.tags) {
        std::optional<std::string_view> color;
        if (!t.color.empty()) color = t.color;
        ZELK_TRY(auto tag_id, db::ensure_tag(conn, t.name, color));
        for (const auto& font : t.fontIds)
            if (known(font)) ZELK_CHECK(db::insert_font_tag(conn, tag_id, font));
    }
    for (const auto& [font, added_at] : doc.favorites) {
        if (!known(font)) continue;
        ZELK_TRY(bool already, db::is_favorite(conn, font));
        if (already) continue;
        ZELK_CHECK(add_favorite(conn, font));
        ++result.favoritesAdded;
    }
    for (const auto& [font, text] : doc.samples) {
        if (!known(font)) continue;
        ZELK_CHECK(db::set_sample_text(conn, font, text));
        ++result.samplesSet;
    }
    return result;
}

}  // namespace zelk::sync_engine
