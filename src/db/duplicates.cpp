#include "db/duplicates.h"

#include <fmt/format.h>

#include "base/json.h"
#include "db/font_json.h"
#include "db/font_store.h"

namespace zelk::db {
namespace {

Result<std::vector<FontRecord>> read_fonts(Statement& st) {
    std::vector<FontRecord> fonts;
    while (true) {
        ZELK_TRY(bool row, st.step());
        if (!row) break;
        ZELK_TRY(auto font, font_from_row(st));
        fonts.push_back(std::move(font));
    }
    st.reset();
    st.clear_bindings();
    return fonts;
}

Status add_exact_groups(Connection& conn, std::vector<DuplicateGroup>& groups) {
    std::vector<std::string> hashes;
    {
        ZELK_TRY(auto st, conn.prepare("SELECT sha256 FROM fonts GROUP BY sha256 HAVING COUNT(*) > 1"));
        while (true) {
            ZELK_TRY(bool row, st.step());
            if (!row) break;
            hashes.push_back(st.column_text(0));
        }
    }
    ZELK_TRY(auto rows, conn.prepare(fmt::format("SELECT {} FROM fonts WHERE sha256 = ?", FONT_COLUMNS)));
    for (auto& hash : hashes) {
        rows.bind_text(1, hash);
        ZELK_TRY(auto fonts, read_fonts(rows));
        if (fonts.size() < 2) continue;
        groups.push_back({std::move(hash), "exact", std::move(fonts)});
    }
    return base::ok_status();
}

Status add_near_groups(Connection& conn, std::vector<DuplicateGroup>& groups) {
    struct Signature {
        std::string family, style, vendor;
    };
    std::vector<Signature> signatures;
    {
        ZELK_TRY(auto st, conn.prepare(
                              "SELECT LOWER(TRIM(family_name)) AS nf, LOWER(TRIM(subfamily_name)) AS ns, "
                              "COALESCE(LOWER(TRIM(vendor_id)),'') AS nv "
                              "FROM fonts GROUP BY nf, ns, nv HAVING COUNT(DISTINCT sha256) > 1"));
        while (true) {
            ZELK_TRY(bool row, st.step());
            if (!row) break;
            signatures.push_back({st.column_text(0), st.column_text(1), st.column_text(2)});
        }
    }
    ZELK_TRY(auto rows, conn.prepare(fmt::format(
                            "SELECT {} FROM fonts WHERE LOWER(TRIM(family_name)) = ? AND "
                            "LOWER(TRIM(subfamily_name)) = ? AND COALESCE(LOWER(TRIM(vendor_id)),'') = ?",
                            FONT_COLUMNS)));
    for (const auto& sig : signatures) {
        rows.bind_text(1, sig.family).bind_text(2, sig.style).bind_text(3, sig.vendor);
        ZELK_TRY(auto fonts, read_fonts(rows));
        if (fonts.size() < 2) continue;
        groups.push_back({sig.family + "/" + sig.style, "near", std::move(fonts)});
    }
    return base::ok_status();
}

}  // namespace

Result<std::vector<DuplicateGroup>> find_exact_and_near_groups(Connection& conn) {
    std::vector<DuplicateGroup> groups;
    ZELK_CHECK(add_exact_groups(conn, groups));
    ZELK_CHECK(add_near_groups(conn, groups));
    return groups;
}

std::string duplicate_groups_text(const std::vector<DuplicateGroup>& groups) {
    std::string out = "[";
    for (const auto& g : groups) {
        if (out.size() > 1) out += ',';
        out += "{\"key\":";
        out += Json(g.key).dump(-1, ' ', false, Json::error_handler_t::replace);
        out += ",\"kind\":\"" + g.kind + "\",\"fonts\":[";
        for (std::size_t i = 0; i < g.fonts.size(); ++i) {
            if (i) out += ',';
            append_font_json(out, g.fonts[i]);
        }
        out += "]}";
    }
    out += ']';
    return out;
}

}  // namespace zelk::db
