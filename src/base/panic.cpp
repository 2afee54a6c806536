/*
 * Reports programming errors and uncaught exceptions to the log and to standard error. panic()
 * reports first and then throws PanicError, so the backtrace shows the stack before unwinding.
 * Once install_panic_hook() has run, the terminate handler reports other exceptions the same way,
 * flushes the logs and passes on to the earlier handler.
 */
#include "base/panic.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "base/logging.h"

namespace zelk::base {
namespace {

std::terminate_handler g_previous_terminate = nullptr;

[[noreturn]] void terminate_through_panic_log() {
    // Rethrowing lets the catch clauses tell a PanicError, already reported, from the rest.
    if (auto current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const PanicError&) {
            // Logged where it was raised.
        } catch (...) {
            report_panic("unknown:0:0", current_panic_message());
        }
    } else {
        report_panic("unknown:0:0", "terminate called without an active exception");
    }
    flush_logs();
    if (g_previous_terminate) g_previous_terminate();
    // Reached when there is no earlier handler or it returns; a terminate handler must not return.
    std::abort();
}

}  // namespace

std::string capture_backtrace() {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    // The names and their array are one malloc block, so one free releases both.
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += fmt::format("  {:>2}: {}\n", i, symbols ? symbols.get()[i] : "?");
    }
    return out;
}

void report_panic(std::string_view location, std::string_view message) {
    write_log(LogLevel::Error, "zelk_app_lib", fmt::format("PANIC at {}: {}", location, message), capture_backtrace());
    std::fprintf(stderr, "panicked at %.*s:\n%.*s\n", static_cast<int>(location.size()), location.data(),
                 static_cast<int>(message.size()), message.data());
}

[[noreturn]] void panic(std::string message, std::source_location where) {
    report_panic(fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column()), message);
    throw PanicError(std::move(message));
}

std::string current_panic_message() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return std::string(kNonStringPanicPayload);
    }
}

void install_panic_hook() {
    std::terminate_handler previous = std::set_terminate(terminate_through_panic_log);
    // A repeated install gets this handler back; storing it would make it call itself endlessly.
    if (previous != terminate_through_panic_log) g_previous_terminate = previous;
}

}  // namespace zelk::base
