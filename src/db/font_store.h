#pragma once
// The font record as a row of `fonts`. Every full-row statement names FONT_COLUMNS in this
// order (it is the record's field order, not the table's), and every full-row read goes
// through font_from_row.
#include <string_view>

#include "base/error.h"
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

// INSERT OR REPLACE of the whole row. Opens no transaction; the caller holds the lock. A record
// holding text that is not valid UTF-8 is refused, so no unreadable row is ever written.
Status upsert_font(Connection& conn, const FontRecord& font);
// The same on a statement from prepare_upsert_font, which a run of many rows (the library scan)
// prepares once; the statement stays usable whatever the outcome.
Result<Statement> prepare_upsert_font(Connection& conn);
Status upsert_font(Statement& upsert, const FontRecord& font);

// AppError::font_not_found(id) when there is no row.
Result<FontRecord> get_font_by_id(Connection& conn, std::string_view id);

}  // namespace zelk::db
