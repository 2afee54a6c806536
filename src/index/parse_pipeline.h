#pragma once
// Parsing and writing at once: pool threads parse font files in list order while one writer
// thread takes the finished files' records, in that same order, in batches.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "db/font_record.h"
#include "index/parse_files.h"

namespace zelk::index {

// Files parsed ahead of the writer at most; with the read budget this bounds the memory of a
// scan whatever the library size.
inline constexpr std::size_t kFilesInFlight = 2048;
// Finished files held back before the first write, so a small library is written in one go
// after its parse and the catalog lock is not taken while it is parsed.
inline constexpr std::size_t kFilesHeldBeforeWriting = kFilesInFlight / 2;

// Runs on the writer thread only.
class FileRecordsWriter {
public:
    virtual ~FileRecordsWriter() = default;
    // Consecutive files in list order, each with its records (none for a file that failed).
    // An error stops the parse and the writes.
    virtual Status write(std::span<std::vector<db::FontRecord>> files) = 0;
    // Called last; `completed` is false after a failed write.
    virtual Status finish(bool completed) = 0;
};

struct PipelineResult {
    Status written = base::ok_status();  // the first failure of `write`, else that of `finish`
    std::uint64_t failed_files = 0;  // files that gave no record
    std::optional<std::size_t> first_failed;  // position in the paths of the first of them
};

// Parses every path as parse_files does (same logging, same read budget), handing the results
// to `writer` in path order. A panic of the writer is raised again on the calling thread.
PipelineResult parse_and_write(const std::vector<fs::path>& paths, const FaceParser& parser,
                               FileRecordsWriter& writer, const BeforeParse& before_parse = {});

}  // namespace zelk::index
