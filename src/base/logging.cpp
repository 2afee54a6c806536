/*
 * Writes leveled records through spdlog to standard output and to one size-limited file.
 * write_log() drops records by level first, then escapes the message and hands it to a logger
 * cached per target. All loggers share the sinks held in one LoggerSet, whose mutex guards
 * everything but the atomic level, so the level test takes no lock. Each new configuration
 * discards the cached loggers, and later lookups build them again on the new sinks.
 */
#include "base/logging.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace zelk::base {
namespace {

// Keeps one file: once the next record would take it past the limit, the file is deleted
// and started anew, so no older log survives.
class RestartingFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Appends to an existing file, so records of an earlier run stay and count towards the limit.
    // Errors are not thrown: if the file cannot be opened, file_ stays null and records are
    // dropped.
    RestartingFileSink(std::filesystem::path path, std::uintmax_t limit)
        : path_(std::move(path)), limit_(limit) {
        std::error_code ec;
        std::filesystem::create_directories(path_.parent_path(), ec);
        open(false);
    }
    ~RestartingFileSink() override {
        if (file_) std::fclose(file_);
    }

protected:
    // The base class holds its mutex during this call, so file_ and size_ need no lock of their
    // own. With a limit of 2000000 and 1999950 bytes written, an 80-byte record restarts the file
    // and leaves size_ at 80. A record larger than the limit is still written whole, into a fresh
    // file.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t buf;
        formatter_->format(msg, buf);
        if (size_ + buf.size() > limit_) {
            if (file_) std::fclose(file_);
            file_ = nullptr;
            std::error_code ec;
            std::filesystem::remove(path_, ec);
            open(true);
        }
        if (!file_) return;
        // With an element size of 1, fwrite returns bytes, so a short write counts only what was
        // accepted.
        size_ += std::fwrite(buf.data(), 1, buf.size(), file_);
    }
    void flush_() override {
        if (file_) std::fflush(file_);
    }

private:
    void open(bool truncate) {
        file_ = std::fopen(path_.c_str(), truncate ? "wb" : "ab");
        std::error_code ec;
        auto existing = std::filesystem::file_size(path_, ec);
        // On error file_size returns the largest uintmax_t; kept as it is, it would make the sum
        // in sink_it_ wrap around.
        size_ = ec ? 0 : existing;
    }

    std::filesystem::path path_;
    std::uintmax_t limit_;
    std::FILE* file_ = nullptr;
    std::uintmax_t size_ = 0;
};

class UpperLevelFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override {
        // Levels not tested here print as DEBUG, which fits because spdlog_level() yields only
        // err, warn, info and debug.
        std::string_view text = msg.level == spdlog::level::err    ? "ERROR"
                                : msg.level == spdlog::level::warn ? "WARN"
                                : msg.level == spdlog::level::info ? "INFO"
                                                                   : "DEBUG";
        dest.append(text.data(), text.data() + text.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<UpperLevelFlag>(); }
};

std::unique_ptr<spdlog::formatter> make_formatter() {
    auto f = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::utc);
    // The flag must be added before set_pattern, which compiles the pattern with the flags known
    // by then. %n prints the logger's name, here the target.
    f->add_flag<UpperLevelFlag>('*').set_pattern("[%Y-%m-%d][%H:%M:%S][%n][%*] %v");
    return f;
}

struct LoggerSet {
    std::mutex mutex;
    std::vector<spdlog::sink_ptr> sinks;
    std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> by_target;
    std::filesystem::path file;
    std::atomic<LogLevel> level = LogLevel::Info;
    bool initialised = false;
};

LoggerSet& loggers() {
    static LoggerSet set;
    return set;
}

// The caller must hold set.mutex. Loggers go before sinks, so that the old sinks lose their owners
// and the old file is closed before the new one opens. A logger still held by another thread keeps
// its old sinks alive until released.
void configure(LoggerSet& set, const LogSettings& settings) {
    for (auto& [name, logger] : set.by_target) logger->flush();
    set.by_target.clear();
    set.sinks.clear();
    if (settings.to_stdout) set.sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    set.file.clear();
    if (!settings.log_dir.empty()) {
        set.file = settings.log_dir / kLogFileName;
        set.sinks.push_back(std::make_shared<RestartingFileSink>(set.file, settings.max_file_bytes));
    }
    // A sink owns its formatter through a unique_ptr, so each needs a new one.
    for (auto& sink : set.sinks) sink->set_formatter(make_formatter());
    set.level = settings.level;
    set.initialised = true;
}

std::shared_ptr<spdlog::logger> logger_for(std::string_view target) {
    auto& set = loggers();
    std::lock_guard lock(set.mutex);
    // A record written before init_logging() sets up the defaults: standard output, no file, Info
    // level.
    if (!set.initialised) configure(set, LogSettings{});
    auto it = set.by_target.find(std::string(target));
    if (it != set.by_target.end()) return it->second;
    auto logger = std::make_shared<spdlog::logger>(std::string(target), set.sinks.begin(), set.sinks.end());
    // Filtering happens in write_log(); spdlog's own default level, info, would drop debug records
    // here.
    logger->set_level(spdlog::level::debug);
    // Debug is the lowest level in use, so each record is flushed at once and a crash loses
    // little.
    logger->flush_on(spdlog::level::debug);
    set.by_target.emplace(std::string(target), logger);
    return logger;
}

spdlog::level::level_enum spdlog_level(LogLevel level) {
    return level == LogLevel::Error  ? spdlog::level::err
           : level == LogLevel::Warn ? spdlog::level::warn
           : level == LogLevel::Info ? spdlog::level::info
                                     : spdlog::level::debug;
}

// One record is one line: a line break or other control character inside a message (a file name
// can hold any of them) is written as an escape, so no message can forge a record of its own.
// The C1 controls and the Unicode line and paragraph separators are escaped too.
std::string escape_controls(std::string_view message) {
    std::string out;
    out.reserve(message.size());
    for (std::size_t i = 0; i < message.size(); ++i) {
        auto c = static_cast<unsigned char>(message[i]);
        // Bytes past the end read as 0, so a sequence cut short matches no multi-byte case and is
        // copied as it is.
        auto next = i + 1 < message.size() ? static_cast<unsigned char>(message[i + 1]) : 0;
        auto after = i + 2 < message.size() ? static_cast<unsigned char>(message[i + 2]) : 0;
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02x}", c);
        else if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += fmt::format("\\u{:04x}", next);
            ++i;
        } else if (c == 0xE2 && next == 0x80 && (after == 0xA8 || after == 0xA9)) {
            // U+2028 is E2 80 A8 and U+2029 is E2 80 A9, so two more bytes are consumed.
            out += after == 0xA8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

void init_logging(const LogSettings& settings) {
    auto& set = loggers();
    std::lock_guard lock(set.mutex);
    configure(set, settings);
}

std::filesystem::path log_file_path() {
    auto& set = loggers();
    std::lock_guard lock(set.mutex);
    return set.file;
}

void flush_logs() {
    auto& set = loggers();
    std::lock_guard lock(set.mutex);
    for (auto& [name, logger] : set.by_target) logger->flush();
}

// Relies on LogLevel running from most to least severe: with Warn set, Error (0) and Warn (1)
// pass, Info (2) does not.
bool log_enabled(LogLevel level) { return level <= loggers().level.load(); }

void write_log(LogLevel level, std::string_view target, std::string_view message) {
    if (!log_enabled(level)) return;
    // The message is an argument, not the format string, so braces in it stay plain text.
    logger_for(target)->log(spdlog_level(level), "{}", escape_controls(message));
}

void write_log(LogLevel level, std::string_view target, std::string_view message, std::string_view own_lines) {
    if (!log_enabled(level)) return;
    logger_for(target)->log(spdlog_level(level), "{}\n{}", escape_controls(message), own_lines);
}

}  // namespace zelk::base
