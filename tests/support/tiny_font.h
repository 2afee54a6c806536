#pragma once
// Builds small real TrueType fonts with fontTools for tests that need fonts other programs load.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zelk::test {

// Writes a one-glyph TrueType font whose family name is `family` to `path`.
bool make_tiny_font(const std::filesystem::path& path, const std::string& family, const std::string& style = "Regular");

// Every family that `fc-list` lists when run as a child process with `env`.
std::vector<std::string> fc_list_families(const std::map<std::string, std::string>& env);
bool fc_lists_family(const std::map<std::string, std::string>& env, const std::string& family);

}  // namespace zelk::test
