/*
 * Parses font files either one at a time or as a batch whose records are all kept in memory. The
 * batch form passes a collecting writer to parse_and_write, so records reach the result through
 * write() and only the failed files come from the return value.
 */
#include "index/parse_files.h"

#include "index/parse_pipeline.h"

namespace zelk::index {
namespace {

// Keeps everything it is handed, for callers that want all records at once.
class CollectRecords final : public FileRecordsWriter {
public:
    explicit CollectRecords(ParsedFiles& out) : out_(out) {}
    Status write(std::span<std::vector<db::FontRecord>> files) override {
        for (auto& records : files) {
            // A file without records leaves no count: files with 2, 0 and 1 faces give counts 2
            // and 1, so positions need not match the input paths.
            if (records.empty()) continue;
            out_.faces_per_file.push_back(static_cast<std::uint32_t>(records.size()));
            // Moves the records out, leaving the caller's vectors with moved-from elements.
            for (auto& r : records) out_.records.push_back(std::move(r));
        }
        return base::ok_status();
    }
    Status finish(bool) override { return base::ok_status(); }

private:
    ParsedFiles& out_;
};

}  // namespace

Result<std::vector<db::FontRecord>> parse_font_path(const fs::path& path, const FaceParser& parser) {
    FileBuffer buffer;
    return parse_font_path(path, parser, buffer);
}

Result<std::vector<db::FontRecord>> parse_font_path(const fs::path& path, const FaceParser& parser,
                                                    FileBuffer& buffer) {
    ZELK_TRY(auto bytes, buffer.read(path));
    return parser(bytes, path);
}

ParsedFiles parse_files(const std::vector<fs::path>& paths, const FaceParser& parser, const BeforeParse& before_parse) {
    ParsedFiles out;
    CollectRecords collect(out);
    out.failed_files = parse_and_write(paths, parser, collect, before_parse).failed_files;
    return out;
}

}  // namespace zelk::index
