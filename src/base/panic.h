#pragma once
// The panic path for programming errors: logged with a backtrace, then unwound so that every
// lock and transaction on the way is released by its owner.
#include <exception>
#include <source_location>
#include <string>
#include <string_view>

namespace zelk::base {

inline constexpr std::string_view kNonStringPanicPayload = "<non-string panic payload>";

// Thrown by panic() after the panic was logged; the dispatcher stops the call on it.
struct PanicError : std::exception {
    std::string message;
    explicit PanicError(std::string m) : message(std::move(m)) {}
    const char* what() const noexcept override { return message.c_str(); }
};

[[noreturn]] void panic(std::string message, std::source_location where = std::source_location::current());

// Logs "PANIC at {location}: {message}\n{backtrace}" at error level and writes the short report
// to standard error, as the previous handler would.
void report_panic(std::string_view location, std::string_view message);

// The message text of the exception in flight: its what() for std::exception, else the
// non-string placeholder. Call only inside a catch block.
std::string current_panic_message();

// Routes std::terminate (and so every uncaught exception) through the panic log, then on to
// the handler that was installed before.
void install_panic_hook();

std::string capture_backtrace();

}  // namespace zelk::base
