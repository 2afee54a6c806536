/*
 * Lets an SQL statement filter fonts by name: register_font_search puts the function on a
 * connection, and SQLite then calls font_search_matches for the rows it tests. That callback folds
 * the query once through font_search_key and hands it with the row's names to font_matches_search.
 */
#include "db/font_search.h"

#include <sqlite3.h>

#include <array>

#include "base/search_fold.h"
#include "base/text_case.h"

namespace zelk::db {

namespace {

std::string_view text_arg(sqlite3_value* value) {
    // The text call comes before the byte count because it may convert the value, which changes
    // its length. SQL NULL gives an empty view.
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

void delete_key(void* key) { delete static_cast<std::string*>(key); }

void font_search_matches(sqlite3_context* context, int, sqlite3_value** args) {
    // The query is the same for every row of one statement: it is folded once and kept.
    const auto* key = static_cast<const std::string*>(sqlite3_get_auxdata(context, 0));
    std::string folded;
    if (key == nullptr) {
        folded = font_search_key(text_arg(args[0]));
        // SQLite owns this copy and may delete it at once, so the current call goes on with its
        // own folded.
        sqlite3_set_auxdata(context, 0, new std::string(folded), delete_key);
        key = &folded;
    }
    FontSearchNames names{text_arg(args[1]), text_arg(args[2]), text_arg(args[3]), text_arg(args[4])};
    sqlite3_result_int(context, font_matches_search(*key, names) ? 1 : 0);
}

}  // namespace

std::string font_search_key(std::string_view query) {
    return base::fold_for_search(base::trim_unicode_white_space(query));
}

bool font_matches_search(std::string_view key, const FontSearchNames& names) {
    if (key.empty()) return true;
    const std::array<std::string_view, 4> fields = {names.family, names.subfamily, names.full, names.postscript};
    // Names are tested one by one, so a query cannot match across the end of one and the start of
    // the next.
    for (auto field : fields)
        if (base::fold_for_search(field).find(key) != std::string::npos) return true;
    return false;
}

int register_font_search(sqlite3* db) {
    return sqlite3_create_function_v2(db, "font_search_matches", 5,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      font_search_matches, nullptr, nullptr, nullptr);
}

}  // namespace zelk::db
