#pragma once
// Which files of a source folder the library scan looks at.
#include <filesystem>
#include <vector>

namespace zelk::index {

namespace fs = std::filesystem;

// True when the file name's extension is a font container we recognise (ASCII case ignored).
bool is_font_file_name(const fs::path& path);

// The font files under `root`, depth first, each folder's entries in the order the file system
// lists them. Links below the root are neither followed nor collected; the root itself may be a
// link. A missing root, a root that is not a folder and unreadable parts just yield fewer files.
std::vector<fs::path> collect_font_files(const fs::path& root, bool recursive);

}  // namespace zelk::index
