/*
 * Walks a parsed design document, gathers one usage per font family, and compares the usages with
 * the names in the library. The scan finishes with the document before it touches the database,
 * then reads family names and PostScript names in two separate steps. Walking and answering need
 * no database, so they work on plain values alone.
 */
#include "index/design_audit.h"

#include <algorithm>
#include <unordered_map>

#include "base/bounded_json.h"
#include "base/text_case.h"
#include "db/db.h"
#include "db/queries.h"

namespace zelk::index {
namespace {

// The map holds positions in the vector, not pointers, because the vector moves its elements as it
// grows.
struct UsageTable {
    std::vector<FontUsage> usages;
    std::unordered_map<std::string, std::size_t> index;
};

// Null means either absent or not text, and present tells the two apart. The pointer refers into
// the document and is valid only while that value lives unchanged.
const std::string* string_member(const nlohmann::json& object, const char* key, bool& present) {
    auto it = object.find(key);
    present = it != object.end();
    return present && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

void note_object(const nlohmann::json& object, UsageTable& table) {
    bool present = false;
    const std::string* family = string_member(object, "fontFamily", present);
    // A present but non-text fontFamily does not fall back to fontName.
    if (!present) family = string_member(object, "fontName", present);
    // An object without a usable family is not counted, but walk() still goes into its members.
    if (!family || family->empty()) return;
    const std::string* postscript = string_member(object, "fontPostScriptName", present);

    // The position offered is the one push_back fills next, so map and vector stay in step only if
    // a fresh entry is always followed by that push.
    auto [it, fresh] = table.index.try_emplace(*family, table.usages.size());
    if (fresh) table.usages.push_back(FontUsage{*family, std::nullopt, 0, false});
    auto& usage = table.usages[it->second];
    ++usage.node_count;
    // A later name replaces an earlier one, while an object without one leaves it alone.
    if (postscript) usage.postscript_name = *postscript;
}

// Nesting is bounded when the document is read, so plain recursion is safe here.
void walk(const nlohmann::json& value, UsageTable& table) {
    if (value.is_array()) {
        for (const auto& element : value) walk(element, table);
    } else if (value.is_object()) {
        note_object(value, table);
        // nlohmann::json keeps members in a std::map: ascending byte order of the keys.
        for (const auto& member : value) walk(member, table);
    }
}

}  // namespace

std::vector<FontUsage> collect_font_usages(const nlohmann::json& document) {
    UsageTable table;
    walk(document, table);
    return std::move(table.usages);
}

Json audit_answer(std::vector<FontUsage> usages, const LibraryNames& library) {
    for (auto& u : usages) {
        // Either match is enough: a known family counts as installed even when its PostScript name
        // is unknown.
        u.installed = (u.postscript_name && library.postscript_names.count(base::to_lower_full(*u.postscript_name))) ||
                      library.families.count(base::to_lower_full(u.family));
    }
    // Ties keep the order of first meeting, which needs the stable sort. Installed with 2 nodes,
    // missing with 9 and installed with 5 come out as 5, 2, 9.
    std::stable_sort(usages.begin(), usages.end(), [](const FontUsage& a, const FontUsage& b) {
        if (a.installed != b.installed) return a.installed;
        return a.node_count > b.node_count;
    });
    Json list = Json::array();
    std::uint64_t missing = 0;
    for (const auto& u : usages) {
        if (!u.installed) ++missing;
        list.push_back(Json{{"family", u.family},
                            {"postscriptName", u.postscript_name ? Json(*u.postscript_name) : Json()},
                            {"nodeCount", u.node_count},
                            {"installed", u.installed}});
    }
    // Taken before the list is moved into the answer, after which its size could not be relied on.
    std::uint64_t total = list.size();
    return Json{{"usages", std::move(list)}, {"totalFonts", total}, {"missingCount", missing}};
}

Result<Json> scan_design_fonts(db::Db& db, const std::filesystem::path& path) {
    ZELK_TRY(auto text, base::read_utf8_file(path, kMaxDesignDocumentBytes));
    // Declared outside the block so that the usages, which own their strings, outlive the parsed
    // tree, which is freed before the library is read.
    std::vector<FontUsage> usages;
    {
        ZELK_TRY(auto document, base::parse_json_bounded(text));
        text = std::string();
        usages = collect_font_usages(document);
    }

    LibraryNames library;
    {
        auto guard = db.conn();
        ZELK_TRY(auto families, db::family_counts(*guard));
        for (const auto& [family, count] : families) library.families.insert(base::to_lower_full(family));
    }
    {
        db::FontFilter filter;
        // In a larger library a face past the limit can still be matched by its family.
        filter.limit = kLibraryFontLimit;
        auto guard = db.conn();
        ZELK_TRY(auto fonts, db::query_fonts(*guard, filter));
        for (const auto& f : fonts) {
            if (!f.postscript_name.empty()) library.postscript_names.insert(base::to_lower_full(f.postscript_name));
        }
    }
    return audit_answer(std::move(usages), library);
}

}  // namespace zelk::index
