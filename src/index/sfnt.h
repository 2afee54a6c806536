#pragma once
// The table directory of a font or of each face of a collection.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "index/byte_reader.h"

namespace zelk::index {

struct TableRecord {
    std::uint32_t tag = 0;
    Bytes data;
};

struct FaceTables {
    std::vector<TableRecord> tables;
    // The first table with that tag, or nullopt.
    std::optional<Bytes> table(std::uint32_t tag) const;
};

bool is_collection(Bytes file);
// Every face of the file in index order. A single font must start with a TrueType or
// OpenType version; every table must lie inside the file. One bad face fails the file.
Result<std::vector<FaceTables>> open_faces(Bytes file);
// One face for the inspection commands: the file's or the collection's face at `face_index`,
// every table inside the file. Failures carry the texts of index/face_errors.h.
Result<FaceTables> open_face(Bytes file, std::uint64_t face_index);
// Text of a tag: printable ASCII bytes as they are, others as "{0xNN}".
std::string tag_text(std::uint32_t tag);

}  // namespace zelk::index
