#pragma once
// Font files to catalog records: one FontRecord per face.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "db/font_record.h"
#include "index/byte_reader.h"
#include "index/glyph_outline.h"
#include "index/sfnt.h"

namespace zelk::index {

// Shared by every face of one file.
struct FileFacts {
    std::string sha256;
    std::string path;  // as UTF-8, invalid parts replaced by U+FFFD
    std::uint64_t file_size = 0;
    db::FontFormat format = db::FontFormat::Ttf;
    std::string indexed_at;
};

// Never fails: whatever the face lacks takes its default.
db::FontRecord extract_face(const FaceTables& face, const OutlineSource& outlines, const FileFacts& file,
                            std::uint32_t face_index);

// Every face of the file, face 0 first; a font parse error when the file or one of its faces
// cannot be opened. Stateless and safe on many threads at once.
Result<std::vector<db::FontRecord>> parse_font_bytes(Bytes bytes, const std::filesystem::path& path);

}  // namespace zelk::index
