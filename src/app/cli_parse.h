#pragma once
// `zelk-cli parse FILE`: the records of one font file as the front end would receive them.
#include <filesystem>
#include <iosfwd>

namespace zelk::app {

// Writes a JSON array of records to `out`, or the failure text to `err`; returns the exit code.
int run_parse(const std::filesystem::path& file, std::ostream& out, std::ostream& err);

}  // namespace zelk::app
