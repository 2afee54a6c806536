#pragma once
// The one leveled logger: standard output plus ZELK.log, targets are module paths.
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <fmt/format.h>

namespace zelk::base {

enum class LogLevel { Error, Warn, Info, Debug };

struct LogSettings {
    std::filesystem::path log_dir;  // empty: no file target
    bool to_stdout = true;
    std::uintmax_t max_file_bytes = 2'000'000;
    LogLevel level = LogLevel::Info;  // records below it are not formatted
};

inline constexpr std::string_view kLogFileName = "ZELK.log";

// Replaces any earlier set-up; records written before the first call go to standard output.
void init_logging(const LogSettings& settings);
std::filesystem::path log_file_path();
void flush_logs();

// Control characters in `message` are written as escapes (\n, \x1b, \u0085...), so one call
// is one line whatever text it carries.
void write_log(LogLevel level, std::string_view target, std::string_view message);
// The same, followed by lines of the program's own (a backtrace) kept as they are.
void write_log(LogLevel level, std::string_view target, std::string_view message, std::string_view own_lines);

// Whether a record of `level` would be written; callers skip formatting when not.
bool log_enabled(LogLevel level);

template <typename... Args>
void log_debug(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    if (log_enabled(LogLevel::Debug)) write_log(LogLevel::Debug, target, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void log_info(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    write_log(LogLevel::Info, target, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void log_warn(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    write_log(LogLevel::Warn, target, fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void log_error(std::string_view target, fmt::format_string<Args...> f, Args&&... args) {
    write_log(LogLevel::Error, target, fmt::format(f, std::forward<Args>(args)...));
}

}  // namespace zelk::base
