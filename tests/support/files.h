#pragma once
// Whole-file helpers for tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace zelk::test
