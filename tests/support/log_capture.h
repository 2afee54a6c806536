#pragma once
// The log records written during one scope, read back from a log file of its own.
#include <cstdint>
#include <string>

#include "base/logging.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::test {

class LogCapture {
public:
    // The file never restarts on size, so that a check sees every record of the scope.
    LogCapture() {
        base::init_logging({.log_dir = dir_.path(),
                            .to_stdout = false,
                            .max_file_bytes = UINTMAX_MAX,
                            .level = base::LogLevel::Debug});
    }
    ~LogCapture() { base::init_logging({.log_dir = {}, .to_stdout = false}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() {
        base::flush_logs();
        return read_all(dir_ / "ZELK.log");
    }

    // Flushed first: the folder of the log file, for checks over every file in it.
    const std::filesystem::path& dir() {
        base::flush_logs();
        return dir_.path();
    }

private:
    TempDir dir_;
};

inline int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace zelk::test
