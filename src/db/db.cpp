/*
 * Wraps SQLite's C interface in owning types and opens the catalog. Db::open checks the file's
 * header, opens it, registers the font search and prepares the schema, and hands out a Db only if
 * all of that succeeds. Work then goes through Db::conn, whose guard holds the mutex while its
 * Connection prepares and runs statements. Statements report a failed bind when stepped, and a
 * Transaction that is dropped uncommitted rolls back. SQLite's own connection mutex is turned off,
 * so the Db lock is what keeps threads apart.
 */
#include "db/db.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <exception>

#include <fmt/format.h>
#include <sqlite3.h>

#include "base/logging.h"
#include "base/panic.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "db/catalog_setup.h"
#include "db/font_search.h"

namespace zelk::db {

namespace {

constexpr std::string_view kLogTarget = "zelk_app_lib::db";

// "unable to open database file" alone does not say whether the folder is missing, not a
// folder or not ours: the system's own error text says it.
AppError with_system_cause(sqlite3* db, AppError error) {
    // The low byte of an extended code is its primary code: 1034, a failed fsync, gives 10,
    // SQLITE_IOERR.
    const int primary = error.code & 0xff;
    const int system = sqlite3_system_errno(db);
    // The system error number belongs to the latest file failure, which has nothing to do with,
    // say, a syntax error, so it is added only for codes that the system can cause.
    if (system != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_FULL ||
                        primary == SQLITE_PERM || primary == SQLITE_READONLY))
        error.detail += " (" + std::error_code(system, std::generic_category()).message() + ")";
    return error;
}

// An empty or missing file is a new catalog; anything else must start with SQLite's header.
// Opened without blocking and checked to be a file: a pipe planted there must not hang start-up.
bool starts_like_a_database(const std::filesystem::path& path) {
    static constexpr char kHeader[] = "SQLite format 3";  // with its NUL: 16 bytes
    const base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // A file that cannot be opened is not judged here: SQLite tries next and reports the real
    // cause. The same goes for a folder below.
    if (!fd) return true;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || S_ISDIR(st.st_mode)) return true;
    if (!S_ISREG(st.st_mode)) return false;
    char head[sizeof kHeader] = {};
    const ssize_t got = ::pread(fd.get(), head, sizeof head, 0);
    if (got == 0) return true;
    // A file of 1 to 15 bytes is refused, since it is neither new nor long enough for the header;
    // a failed read is refused too.
    return got == static_cast<ssize_t>(sizeof head) && std::memcmp(head, kHeader, sizeof head) == 0;
}

// Both values describe the connection's latest call, so this must run before any other call on it.
AppError error_of(sqlite3* db) { return AppError::database(sqlite3_errmsg(db), sqlite3_extended_errcode(db)); }

}  // namespace

// ---- Statement ----

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(other.stmt_),
      bind_error_(other.bind_error_),
      bind_error_text_(std::move(other.bind_error_text_)) {
    // Finalizing null does nothing, so the emptied statement can be destroyed without freeing the
    // handle twice.
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    // Moving a statement onto itself would otherwise finalize the very handle it goes on using.
    if (this != &other) {
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        bind_error_ = other.bind_error_;
        bind_error_text_ = std::move(other.bind_error_text_);
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::remember(int rc) {
    // Only the first failure is kept, with its text copied at once because later calls overwrite
    // it. This lets binds be chained unchecked, as step reports the failure.
    if (rc != SQLITE_OK && bind_error_ == 0) {
        bind_error_ = rc;
        bind_error_text_ = sqlite3_errmsg(db_);
    }
    return *this;
}

Statement& Statement::bind_text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary string may be gone before step
    // runs.
    return remember(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

Statement& Statement::bind_int64(int index, std::int64_t value) {
    return remember(sqlite3_bind_int64(stmt_, index, value));
}

Statement& Statement::bind_double(int index, double value) {
    return remember(sqlite3_bind_double(stmt_, index, value));
}

Statement& Statement::bind_blob(int index, std::span<const std::uint8_t> bytes) {
    // A null pointer would bind NULL; an empty blob must stay a blob.
    static const std::uint8_t kEmpty = 0;
    const void* data = bytes.empty() ? &kEmpty : bytes.data();
    return remember(sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_TRANSIENT));
}

Statement& Statement::bind_null(int index) { return remember(sqlite3_bind_null(stmt_, index)); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

Result<bool> Statement::step() {
    // A parameter whose bind failed may be NULL or hold an older value, so the statement is not
    // run at all.
    if (bind_error_ != 0) return AppError::database(bind_error_text_, bind_error_);
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    return error_of(db_);
}

Status Statement::exec() {
    for (;;) {
        ZELK_TRY(bool row, step());
        if (!row) return base::ok_status();
    }
}

void Statement::reset() {
    // The return value only repeats the error of the last step, which step has already reported.
    // Bound values survive a reset; clear_bindings is what sets them to NULL.
    sqlite3_reset(stmt_);
    bind_error_ = 0;
    bind_error_text_.clear();
}

void Statement::clear_bindings() { sqlite3_clear_bindings(stmt_); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
int Statement::column_type(int col) const { return sqlite3_column_type(stmt_, col); }
bool Statement::column_is_null(int col) const { return column_type(col) == SQLITE_NULL; }
std::int64_t Statement::column_int64(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::column_double(int col) const { return sqlite3_column_double(stmt_, col); }

std::string_view Statement::column_text_view(int col) const {
    // The text is fetched before its length because fetching may convert the value, and the length
    // must be that of the converted form. The view lasts only until the next step, reset or
    // conversion of this column.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!text) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

std::string Statement::column_text(int col) const { return std::string(column_text_view(col)); }

std::span<const std::uint8_t> Statement::column_blob_view(int col) const {
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, col));
    // SQLite returns null for a zero-length blob as well as for NULL, so both become an empty
    // span.
    if (!data) return {};
    return {data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

std::vector<std::uint8_t> Statement::column_blob(int col) const {
    auto view = column_blob_view(col);
    return {view.begin(), view.end()};
}

AppError Statement::wrong_type(int col) const {
    // Indexed by SQLite's type codes, which run from 1 for integer to 5 for null; slot 0 is
    // filler.
    static constexpr const char* kTypeNames[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
    const char* name = sqlite3_column_name(stmt_, col);
    return AppError::database(fmt::format("invalid column type {} at index {}, name {}",
                                          kTypeNames[column_type(col)], col, name ? name : "?"));
}

Result<std::string_view> Statement::get_text_view(int col) const {
    if (column_type(col) != SQLITE_TEXT) return wrong_type(col);
    auto view = column_text_view(col);
    // SQLite stores text bytes without checking them, so bad UTF-8 has to be caught on reading.
    if (!base::is_valid_utf8(view)) {
        const char* name = sqlite3_column_name(stmt_, col);
        return AppError::database(fmt::format("invalid UTF-8 text at index {}, name {}", col, name ? name : "?"));
    }
    return view;
}

Result<std::string> Statement::get_text(int col) const {
    ZELK_TRY(auto view, get_text_view(col));
    return std::string(view);
}

Result<std::string> Statement::get_optional_text(int col) const {
    // NULL and empty text both come out empty; a caller that must tell them apart has to ask
    // column_is_null.
    if (column_type(col) == SQLITE_NULL) return std::string();
    return get_text(col);
}

Result<std::int64_t> Statement::get_int64(int col) const {
    if (column_type(col) != SQLITE_INTEGER) return wrong_type(col);
    return column_int64(col);
}

Result<double> Statement::get_double(int col) const {
    int type = column_type(col);
    // Integers are accepted because SQLite may store a whole number such as 400.0 as an integer.
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return wrong_type(col);
    return column_double(col);
}

Result<std::span<const std::uint8_t>> Statement::get_blob(int col) const {
    if (column_type(col) != SQLITE_BLOB) return wrong_type(col);
    return column_blob_view(col);
}

// ---- Connection ----

Result<Statement> Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    // The length is passed because a view need not end in NUL. Only the first statement in the
    // text is compiled, so a script with several must go through exec.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return last_error();
    }
    // Blank text or a lone comment compiles without error but gives no handle to step.
    if (!stmt) return AppError::database("empty statement");
    return Statement(db_, stmt);
}

Status Connection::exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return base::ok_status();
    // The message is copied before it is freed; the code's general text stands in when SQLite
    // supplies none.
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    return AppError::database(std::move(text), rc);
}

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
std::int64_t Connection::changes() const { return sqlite3_changes64(db_); }
bool Connection::autocommit() const { return sqlite3_get_autocommit(db_) != 0; }
// A limit of -1 asks for the current value without changing it.
int Connection::max_parameters() const { return sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1); }
AppError Connection::last_error() const { return error_of(db_); }

// ---- Transaction ----

Result<Transaction> Transaction::begin(Connection& conn) {
    // IMMEDIATE: the write lock is taken (or waited for) now, so a transaction that reads before
    // it writes never finds the catalog changed under it by another process.
    ZELK_CHECK(conn.exec("BEGIN IMMEDIATE"));
    return Transaction(conn);
}

Result<Transaction> Transaction::begin_deferred(Connection& conn) {
    // No lock is taken until the first statement needs one, which suits reading; a later write can
    // still find the catalog busy.
    ZELK_CHECK(conn.exec("BEGIN DEFERRED"));
    return Transaction(conn);
}

Transaction::~Transaction() { rollback(); }

Status Transaction::commit() {
    if (!open_) return AppError::database("transaction is no longer open");
    auto status = conn_.exec("COMMIT");
    if (status.ok()) {
        open_ = false;
        return status;
    }
    // A failed COMMIT can leave the transaction open, and the connection could not begin another
    // one until it is rolled back.
    rollback();
    return status;
}

void Transaction::rollback() {
    if (!open_) return;
    open_ = false;
    // Some errors, such as a full disk, make SQLite roll back by itself, and a second ROLLBACK
    // would then fail. Autocommit being on again shows that this has happened.
    if (!conn_.autocommit()) {
        auto status = conn_.exec("ROLLBACK");
        if (!status.ok()) base::log_error(kLogTarget, "rollback failed: {}", status.error().detail);
    }
}

// ---- Db and its guard ----

DbGuard::DbGuard(Db& db, std::unique_lock<std::mutex> lock)
    : db_(&db), lock_(std::move(lock)), conn_(db.db_), uncaught_at_start_(std::uncaught_exceptions()) {}

DbGuard::~DbGuard() {
    // The count is compared with its value at construction, not with zero: a guard made during
    // unwinding starts at 1, ends at 1 and poisons nothing, while one that starts at 0 and ends at
    // 1 was left by an exception. The flag is set with the lock still held, as lock_ is released
    // after this body.
    if (lock_.owns_lock() && std::uncaught_exceptions() > uncaught_at_start_) db_->poisoned_ = true;
}

Result<std::shared_ptr<Db>> Db::open(const std::filesystem::path& path) {
    // A file that does not even begin like a database is refused before SQLite looks at it:
    // opening it would recover and truncate the -wal beside it, which must go aside intact.
    if (!starts_like_a_database(path)) return AppError::database("file is not a database", SQLITE_NOTADB);
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.string().c_str(), &raw, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text, so the error is
        // built before the close. The handle is null when SQLite could not allocate it.
        AppError error = raw ? with_system_cause(raw, error_of(raw)) : AppError::database(sqlite3_errstr(rc), rc);
        sqlite3_close(raw);
        return error;
    }
    // Connection::exec keeps the plain return code, which would otherwise lose its extended part.
    sqlite3_extended_result_codes(raw, 1);
    // From here the Db owns the handle, so the early returns below close it.
    std::shared_ptr<Db> db(new Db(raw));
    if (int added = register_font_search(raw); added != SQLITE_OK) return AppError::database(sqlite3_errstr(added), added);
    Connection conn(raw);
    auto prepared = prepare_catalog(conn);
    if (!prepared.ok()) return with_system_cause(raw, prepared.take_error());
    return db;
}

// close_v2 puts off the real close until the last statement is finalized, so one that outlives the
// Db does not hold a dead handle.
Db::~Db() { sqlite3_close_v2(db_); }

DbGuard Db::conn() {
    std::unique_lock lock(mutex_);
    if (poisoned_) {
        lock.unlock();
        base::panic("db mutex poisoned");
    }
    return DbGuard(*this, std::move(lock));
}

// ---- helpers ----

bool is_corruption(const AppError& error) {
    const int primary = error.code & 0xff;
    // A catalog whose tables belong to another program counts as well, because prepare_catalog
    // reports it with SQLITE_NOTADB.
    return error.kind == base::ErrorKind::Database && (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB);
}

bool fails_whole_catalog(const AppError& error) {
    if (error.kind != base::ErrorKind::Database) return false;
    // These codes concern the file, memory or locks and not one row, so work on another font would
    // likely fail too. A constraint error is about its own row and gives false.
    switch (error.code & 0xff) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_NOMEM:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM: return true;
        default: return false;
    }
}

Result<bool> column_exists(Connection& conn, std::string_view column) {
    ZELK_TRY(auto st, conn.prepare("PRAGMA table_info(fonts)"));
    for (;;) {
        ZELK_TRY(bool row, st.step());
        if (!row) return false;
        // Field 1 of table_info is the column name. A missing table yields no rows, and so the
        // answer false.
        if (st.column_text_view(1) == column) return true;
    }
}

std::vector<std::span<const std::string>> chunk_ids(std::span<const std::string> ids, std::size_t chunk) {
    std::vector<std::span<const std::string>> out;
    // A step of 0 would never end the loop. Five ids in chunks of 2 give slices of 2, 2 and 1, all
    // views into the caller's ids, which must outlive them.
    if (chunk == 0) chunk = MAX_IN_LIST;
    for (std::size_t start = 0; start < ids.size(); start += chunk)
        out.push_back(ids.subspan(start, std::min(chunk, ids.size() - start)));
    return out;
}

std::string placeholders(std::size_t count) {
    std::string out;
    out.reserve(count * 2);
    // A count of 3 gives "?,?,?".
    for (std::size_t i = 0; i < count; ++i) out += i ? ",?" : "?";
    return out;
}

}  // namespace zelk::db
