#pragma once
// The library scan: walk the source folders, parse their font files in parallel without the
// catalog lock, then write every face in one locked transaction.
#include <cstdint>

#include "base/error.h"
#include "platform/app_handle.h"
#include "db/db.h"
#include "db/queries.h"
#include "index/face_extract.h"
#include "index/parse_files.h"
#include "index/scan_progress.h"

namespace zelk::index {

// Every registered source, with a `scan://progress` event before each file and a final one
// with scanned == total. A source folder that cannot be read is named in `missing_sources`;
// the scan never removes fonts, so those of an unplugged drive stay listed. `added` counts the faces stored, `failed` the files that gave no
// record or had one that could not be stored. A failure of the catalog itself while writing
// fails the whole scan with its cause and stores nothing.
Result<ScanResult> scan_library(db::Db& db, const platform::AppHandle& app, const FaceParser& parser = parse_font_bytes);

// One source, no events; only its path and recursive flag are used. The caller must not hold
// the catalog lock. Answers the faces stored.
Result<std::uint64_t> index_source(db::Db& db, const db::Source& source, const FaceParser& parser = parse_font_bytes);

}  // namespace zelk::index
