#pragma once
// Which files of a source folder the library scan looks at.
#include <filesystem>
#include <vector>

#include "db/queries.h"

namespace zelk::index {

namespace fs = std::filesystem;

// True when the file name's extension is a font container we recognise (ASCII case ignored).
bool is_font_file_name(const fs::path& path);

// True when `root` is a folder whose entries can be listed; a source that is not is reported
// as unreachable and its fonts are kept.
bool folder_readable(const fs::path& root);

// The font files under `root`, depth first, each folder's entries in the order the file system
// lists them. Links below the root are neither followed nor collected; the root itself may be a
// link. A missing root, a root that is not a folder and unreadable parts just yield fewer files.
std::vector<fs::path> collect_font_files(const fs::path& root, bool recursive);
std::vector<fs::path> collect_font_files(const db::Source& source);
// Every source's files, sources in list order. Paths are not de-duplicated.
std::vector<fs::path> collect_all_source_files(const std::vector<db::Source>& sources);

}  // namespace zelk::index
