#pragma once
// Resident memory of this process from /proc, for benchmarks that report peak memory.
#include <fstream>
#include <string>

namespace zelk::bench {

// A "VmRSS:"-style field of /proc/self/status in KiB, 0 when absent.
inline long status_kib(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with(field)) return std::stol(line.substr(std::string(field).size()));
    }
    return 0;
}

// Restarts the count behind "VmHWM:" at the present resident size.
inline void restart_peak_count() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace zelk::bench
