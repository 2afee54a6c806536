#pragma once
// The parse phase of a scan: font files to face records on the data-parallel pool.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "db/font_record.h"
#include "index/file_buffer.h"

namespace zelk::index {

namespace fs = std::filesystem;

// Bytes of one file and its path to the records of its faces, face 0 first. Called from many
// threads at once.
using FaceParser =
    std::function<Result<std::vector<db::FontRecord>>(std::span<const std::uint8_t> bytes, const fs::path& path)>;

// Called on the pool thread that is about to parse the file.
using BeforeParse = std::function<void(const fs::path&)>;

// Reads the whole file, then hands it to `parser`; the bytes are gone when this returns.
Result<std::vector<db::FontRecord>> parse_font_path(const fs::path& path, const FaceParser& parser);
// The same, reading into `buffer`, whose next read overwrites the bytes.
Result<std::vector<db::FontRecord>> parse_font_path(const fs::path& path, const FaceParser& parser,
                                                    FileBuffer& buffer);

struct ParsedFiles {
    std::vector<db::FontRecord> records;  // in the order of the paths, each file's faces in face order
    // For each file that gave records, in the same order: how many of `records` are its faces.
    std::vector<std::uint32_t> faces_per_file;
    std::uint64_t failed_files = 0;  // files that gave no record
};

// Parses every path on the pool; a file that cannot be read or parsed (or is larger than
// kMaxFontFileBytes) is logged once and adds nothing. At most one file's bytes per pool thread
// are in memory at a time, all of them together within scan_read_budget(), in a buffer each
// worker reuses, trims after a big file and frees when the list is done. A scan writes as it
// parses instead (parse_and_write).
ParsedFiles parse_files(const std::vector<fs::path>& paths, const FaceParser& parser,
                        const BeforeParse& before_parse = {});

}  // namespace zelk::index
