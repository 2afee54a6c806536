#pragma once
// Whole-file helpers for tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zelk::test {

// Writes `bytes` to `p`, creating missing parent folders.
inline void write_file(const std::filesystem::path& p, const std::string& bytes) {
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// The whole file, or "" when it cannot be read.
inline std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every file under `root`, at any depth, whose bytes hold `needle`.
inline std::vector<std::filesystem::path> files_holding(const std::filesystem::path& root, const std::string& needle) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
        if (entry.is_regular_file() && read_all(entry.path()).find(needle) != std::string::npos)
            out.push_back(entry.path());
    }
    return out;
}

}  // namespace zelk::test
