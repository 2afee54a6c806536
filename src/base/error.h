#pragma once
// The one error type every command body reports through, and the result type that carries it.
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace zelk::base {

enum class ErrorKind { Io, Database, FontParse, Serialization, FontNotFound, Message };

struct AppError {
    ErrorKind kind = ErrorKind::Message;
    std::string detail;
    // For database errors, SQLite's extended result code (0 when the failure is not SQLite's).
    int code = 0;

    static AppError io(std::string detail) { return {ErrorKind::Io, std::move(detail)}; }
    static AppError io(const std::error_code& ec) { return {ErrorKind::Io, io_description(ec)}; }
    static AppError io_errno(int err);
    // The same, naming the file or folder it concerns first: "<path>: <description>".
    static AppError io_at(const std::string& path, const std::error_code& ec) {
        return {ErrorKind::Io, path + ": " + io_description(ec)};
    }
    static AppError io_errno_at(const std::string& path, int err);
    static AppError database(std::string detail, int code = 0) {
        return {ErrorKind::Database, std::move(detail), code};
    }
    static AppError font_parse(std::string detail) { return {ErrorKind::FontParse, std::move(detail)}; }
    static AppError serialization(std::string detail) { return {ErrorKind::Serialization, std::move(detail)}; }
    static AppError font_not_found(std::string detail) { return {ErrorKind::FontNotFound, std::move(detail)}; }
    static AppError message(std::string text) { return {ErrorKind::Message, std::move(text)}; }

    // What the front end receives: the variant's prefix followed by the detail.
    std::string display() const;

    // The system's description of an I/O error with its code, as users see it in io errors.
    static std::string io_description(const std::error_code& ec);
};

// Either a value or an AppError. Bodies return it; nothing throws across a command boundary.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : data_(std::move(value)) {}
    Result(AppError error) : data_(std::move(error)) {}

    bool ok() const { return data_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(data_); }
    const T& value() const& { return std::get<0>(data_); }
    T&& value() && { return std::get<0>(std::move(data_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    const AppError& error() const { return std::get<1>(data_); }
    AppError&& take_error() { return std::get<1>(std::move(data_)); }

private:
    std::variant<T, AppError> data_;
};

struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace zelk::base

namespace zelk {
using base::AppError;
using base::Result;
using base::Status;
using base::Unit;
}  // namespace zelk

// Returns early with the error of a failed Result; yields nothing.
#define ZELK_CHECK(expr)                                   \
    do {                                                   \
        auto zelk_check_result_ = (expr);                  \
        if (!zelk_check_result_.ok()) return zelk_check_result_.take_error(); \
    } while (0)

#define ZELK_CONCAT_INNER(a, b) a##b
#define ZELK_CONCAT(a, b) ZELK_CONCAT_INNER(a, b)
// Declares `decl` from the value of a Result, or returns its error.
#define ZELK_TRY_IMPL(tmp, decl, expr)              \
    auto tmp = (expr);                              \
    if (!tmp.ok()) return tmp.take_error();         \
    decl = std::move(tmp).value()
#define ZELK_TRY(decl, expr) ZELK_TRY_IMPL(ZELK_CONCAT(zelk_try_, __LINE__), decl, expr)
