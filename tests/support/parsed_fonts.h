#pragma once
// Catalog rows of real font files, made the way a scan makes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "db/font_record.h"
#include "index/face_extract.h"
#include "index/font_file.h"
#include "support/library_fixture.h"

namespace zelk::test {

// Every face of the file, added to the fixture's catalog; none when the file does not parse.
inline std::vector<db::FontRecord> add_parsed_font(LibraryFixture& lib, const std::filesystem::path& path) {
    auto bytes = index::read_file_bytes(path);
    EXPECT_TRUE(bytes.ok()) << path;
    if (!bytes.ok()) return {};
    auto rows = index::parse_font_bytes(bytes.value(), path);
    EXPECT_TRUE(rows.ok()) << path << ": " << (rows.ok() ? "" : rows.error().display());
    if (!rows.ok()) return {};
    lib.add_fonts(rows.value());
    return rows.value();
}

}  // namespace zelk::test
