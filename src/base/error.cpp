/*
 * Turns errno values and error codes into AppError texts and puts each kind's prefix in front for
 * display, except that a Message is shown bare. On Linux, ENOENT gives a detail ending in "(os
 * error 2)".
 */
#include "base/error.h"

#include <cstring>

namespace zelk::base {

AppError AppError::io_errno(int err) { return io(std::error_code(err, std::generic_category())); }

AppError AppError::io_errno_at(const std::string& path, int err) {
    return io_at(path, std::error_code(err, std::generic_category()));
}

std::string AppError::io_description(const std::error_code& ec) {
    return ec.message() + " (os error " + std::to_string(ec.value()) + ")";
}

std::string AppError::display() const {
    switch (kind) {
        case ErrorKind::Io: return "io error: " + detail;
        case ErrorKind::Database: return "database error: " + detail;
        case ErrorKind::FontParse: return "font parse error: " + detail;
        case ErrorKind::Serialization: return "serialization error: " + detail;
        case ErrorKind::FontNotFound: return "font not found: " + detail;
        case ErrorKind::Message: return detail;
    }
    // Reached only when kind holds a value that is not an enumerator.
    return detail;
}

}  // namespace zelk::base
