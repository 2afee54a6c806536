#pragma once
// The font record as a row of `fonts`. Every full-row statement names FONT_COLUMNS in this
// order (it is the record's field order, not the table's), and every full-row read goes
// through font_from_row.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/file_presence.h"
#include "db/db.h"
#include "db/font_record.h"

namespace zelk::db {

// The 38 column names in record order, separated by ", ".
extern const char* const FONT_COLUMNS;

// Maps the current row of a statement that selected FONT_COLUMNS. Lenient where the stored form
// allows (NULL optional texts, short panose, undecodable JSON columns give defaults); a NULL or
// wrongly typed required value, invalid UTF-8 text or a 16-bit value out of range is
// AppError::database naming the column.
Result<FontRecord> font_from_row(const Statement& row);
// Writes FONT_COLUMNS rows straight into their front-end JSON objects: the bytes
// append_font_json gives for font_from_row's record, with the same errors (after an error `out`
// holds part of the object). One writer serves the rows of one answer: a sub-record column
// holding the same text as in the previous row (faces of a family, copies of a file) is not
// decoded again.
class FontRowWriter {
public:
    // `expected_rows`: about how many rows the answer will hold. After the first one, `out` gets
    // room for them all at its size, so a long answer is not moved at every doubling (reserved
    // memory that is never written costs no resident pages).
    // `files`: see font_json_text.
    explicit FontRowWriter(std::size_t expected_rows, base::FilePresence* files = nullptr)
        : expected_rows_(expected_rows), files_(files) {}
    Status append(std::string& out, const Statement& row);

private:
    // A stored sub-record text and the text it is written as.
    struct Rewritten {
        bool set = false;
        bool null = false;
        std::string stored;
        std::string written;
    };
    Status write_row(std::string& out, const Statement& row);
    template <typename Rewrite>
    const std::string& rewrite(Rewritten& last, const Statement& row, int col, Rewrite&& to_written);
    Rewritten axes_, instances_, features_, metrics_;
    std::size_t expected_rows_;
    base::FilePresence* files_;
    bool reserved_ = false;
};

// INSERT OR REPLACE of the whole row. Opens no transaction; the caller holds the lock. A record
// holding text that is not valid UTF-8 is refused, so no unreadable row is ever written.
Status upsert_font(Connection& conn, const FontRecord& font);
// The same on a statement from prepare_upsert_font, which a run of many rows (the library scan)
// prepares once; the statement stays usable whatever the outcome.
Result<Statement> prepare_upsert_font(Connection& conn);
Status upsert_font(Statement& upsert, const FontRecord& font);

// AppError::font_not_found(id) when there is no row.
Result<FontRecord> get_font_by_id(Connection& conn, std::string_view id);
// The file path alone, without reading the rest of the row; nullopt when there is no row.
Result<std::optional<std::string>> get_font_path(Connection& conn, std::string_view id);

}  // namespace zelk::db
