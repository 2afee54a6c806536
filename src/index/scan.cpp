#include "index/scan.h"

#include <atomic>

#include "base/logging.h"
#include "db/font_store.h"
#include "base/utf8.h"
#include "index/font_files.h"

namespace zelk::index {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::index";

struct Written {
    std::uint64_t faces = 0;         // records stored
    std::uint64_t failed_files = 0;  // files with a record that could not be stored
};

// One lock, one transaction. A record that cannot be written is logged and its file counted as
// failed; a failure of the catalog itself (full disk, I/O error, read-only file...) ends the
// write at once with SQLite's own cause, and the transaction rolls back whole.
Result<Written> write_records(db::Db& db, const ParsedFiles& parsed) {
    auto guard = db.conn();
    ZELK_TRY(auto tx, db::Transaction::begin(*guard));
    ZELK_TRY(auto upsert, db::prepare_upsert_font(*guard));
    Written written;
    std::size_t next = 0;
    for (std::uint32_t faces : parsed.faces_per_file) {
        bool file_stored = true;
        for (std::uint32_t face = 0; face < faces; ++face) {
            const auto& record = parsed.records[next++];
            Status stored = db::upsert_font(upsert, record);
            if (stored.ok()) {
                ++written.faces;
                continue;
            }
            // SQLite may have ended the transaction itself; nothing after it would be atomic.
            if (db::fails_whole_catalog(stored.error()) || guard->autocommit()) return stored.take_error();
            base::log_warn(kTarget, "upsert failed for {}: {}", record.id, stored.error().display());
            file_stored = false;
        }
        if (!file_stored) ++written.failed_files;
    }
    ZELK_CHECK(tx.commit());
    return written;
}

}  // namespace

Result<ScanResult> scan_library(db::Db& db, const platform::AppHandle& app, const FaceParser& parser) {
    std::vector<db::Source> sources;
    {
        auto guard = db.conn();
        ZELK_TRY(auto listed, db::list_sources(*guard));
        sources = std::move(listed);
    }

    const auto files = collect_all_source_files(sources);
    const std::uint64_t total = files.size();
    std::atomic<std::uint64_t> started{0};
    auto parsed = parse_files(files, parser, [&](const fs::path& path) {
        std::uint64_t n = started.fetch_add(1) + 1;
        emit_scan_progress(app, {n, 0, 0, total, base::lossy_utf8(path.native())});
    });
    ZELK_TRY(auto written, write_records(db, parsed));

    ScanResult result{total, written.faces, 0, parsed.failed_files + written.failed_files};
    emit_scan_progress(app, {total, result.added, 0, total, ""});
    return result;
}

Result<std::uint64_t> index_source(db::Db& db, const db::Source& source, const FaceParser& parser) {
    auto parsed = parse_files(collect_font_files(source), parser);
    ZELK_TRY(auto written, write_records(db, parsed));
    return written.faces;
}

}  // namespace zelk::index
