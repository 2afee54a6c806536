#include "db/duplicates.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>

#include <fmt/format.h>

#include "base/json.h"
#include "db/font_json.h"
#include "db/font_store.h"

namespace zelk::db {
namespace {

// What grouping needs of one row. The near signature is SQLite's own LOWER and TRIM, so it
// matches exactly what a GROUP BY over those expressions would; nullopt when it is NULL, which
// equals nothing.
struct RowKeys {
    std::int64_t rowid = 0;
    std::string sha256;
    std::uint64_t face = 0;  // faces of one collection file share its hash
    std::optional<std::tuple<std::string, std::string, std::string>> near;
};

Result<std::vector<RowKeys>> read_row_keys(Connection& conn) {
    ZELK_TRY(auto st, conn.prepare("SELECT rowid, sha256, id, LOWER(TRIM(family_name)), LOWER(TRIM(subfamily_name)), "
                                   "COALESCE(LOWER(TRIM(vendor_id)),'') FROM fonts ORDER BY rowid"));
    std::vector<RowKeys> rows;
    for (;;) {
        ZELK_TRY(bool row, st.step());
        if (!row) return rows;
        RowKeys keys{st.column_int64(0), st.column_text(1), face_index_of(st.column_text_view(2)), std::nullopt};
        if (!st.column_is_null(3) && !st.column_is_null(4))
            keys.near.emplace(st.column_text(3), st.column_text(4), st.column_text(5));
        rows.push_back(std::move(keys));
    }
}

struct Group {
    std::string key;
    const char* kind;
    std::vector<std::int64_t> rowids;  // ascending
};

// Runs of equal `key_of` in `rows` sorted by it (stable, so each run stays in rowid order);
// `keep` decides on a run of two or more.
template <typename KeyOf, typename Keep, typename Name>
void add_runs(std::vector<const RowKeys*> rows, KeyOf key_of, Keep keep, Name name, const char* kind,
              std::vector<Group>& groups) {
    std::stable_sort(rows.begin(), rows.end(), [&](const RowKeys* a, const RowKeys* b) { return key_of(*a) < key_of(*b); });
    for (std::size_t start = 0, end; start < rows.size(); start = end) {
        end = start + 1;
        while (end < rows.size() && key_of(*rows[end]) == key_of(*rows[start])) ++end;
        if (end - start < 2 || !keep(rows.begin() + start, rows.begin() + end)) continue;
        Group group{name(*rows[start]), kind, {}};
        for (std::size_t i = start; i < end; ++i) group.rowids.push_back(rows[i]->rowid);
        groups.push_back(std::move(group));
    }
}

std::vector<Group> find_groups(const std::vector<RowKeys>& rows) {
    std::vector<Group> groups;
    std::vector<const RowKeys*> all;
    std::vector<const RowKeys*> named;
    for (const auto& r : rows) {
        all.push_back(&r);
        if (r.near) named.push_back(&r);
    }
    auto any = [](auto, auto) { return true; };
    // The same face stored twice; other faces of the same collection file are other fonts.
    add_runs(all, [](const RowKeys& r) { return std::tie(r.sha256, r.face); }, any,
             [](const RowKeys& r) { return r.face ? fmt::format("{}#{}", r.sha256, r.face) : r.sha256; }, "exact", groups);
    auto several_hashes = [](auto first, auto last) {
        return std::any_of(first, last, [&](const RowKeys* r) { return r->sha256 != (*first)->sha256; });
    };
    add_runs(named, [](const RowKeys& r) -> const auto& { return *r.near; }, several_hashes,
             [](const RowKeys& r) { return std::get<0>(*r.near) + "/" + std::get<1>(*r.near); }, "near", groups);
    return groups;
}

void append_group_head(std::string& out, const std::string& key, std::string_view kind) {
    out += "{\"key\":";
    out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
    out += ",\"kind\":\"";
    out += kind;
    out += "\",\"fonts\":[";
}

}  // namespace

Result<std::string> exact_and_near_groups_text(Connection& conn, base::FilePresence* files) {
    // One snapshot for both reads: no row of a group can change in between.
    ZELK_TRY(auto snapshot, Transaction::begin(conn));
    std::vector<Group> groups;
    {
        ZELK_TRY(auto rows, read_row_keys(conn));
        groups = find_groups(rows);
    }
    ZELK_TRY(auto row, conn.prepare(fmt::format("SELECT {} FROM fonts WHERE rowid = ?", FONT_COLUMNS)));
    std::size_t rows = 0;
    for (const auto& group : groups) rows += group.rowids.size();
    FontRowWriter writer(rows, files);
    std::string out = "[";
    for (const auto& group : groups) {
        if (out.size() > 1) out += ',';
        append_group_head(out, group.key, group.kind);
        for (std::size_t i = 0; i < group.rowids.size(); ++i) {
            row.reset();
            row.bind_int64(1, group.rowids[i]);
            ZELK_TRY(bool found, row.step());
            if (!found) return AppError::database("a duplicate row vanished while it was read");
            if (i) out += ',';
            ZELK_CHECK(writer.append(out, row));
        }
        out += "]}";
    }
    out += ']';
    ZELK_CHECK(snapshot.commit());
    return out;
}

std::string duplicate_groups_text(const std::vector<DuplicateGroup>& groups, base::FilePresence* files) {
    std::string out = "[";
    for (const auto& g : groups) {
        if (out.size() > 1) out += ',';
        append_group_head(out, g.key, g.kind);
        for (std::size_t i = 0; i < g.fonts.size(); ++i) {
            if (i) out += ',';
            append_font_json(out, g.fonts[i], files);
        }
        out += "]}";
    }
    out += ']';
    return out;
}

}  // namespace zelk::db
