#include "index/scan.h"

#include <atomic>
#include <optional>

#include <fmt/format.h>

#include "base/logging.h"
#include "db/font_store.h"
#include "base/utf8.h"
#include "index/font_files.h"
#include "index/parse_pipeline.h"

namespace zelk::index {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::index";

// Pages SQLite may keep for the bulk write, in KiB; the default 2 MiB makes every insert into
// the eight indexes of a big library go to disk and back.
constexpr int kBulkWriteCacheKiB = 64 << 10;

// Stores the parsed files on the writer thread, all in one transaction under one hold of the
// catalog lock, taken at the first batch. A record that cannot be written is logged and its
// file counted as failed; a failure of the catalog itself (full disk, I/O error, read-only
// file...) ends the write at once with SQLite's own cause, and the transaction rolls back whole.
class CatalogWriter final : public FileRecordsWriter {
public:
    explicit CatalogWriter(db::Db& db) : db_(db) {}

    Status write(std::span<std::vector<db::FontRecord>> files) override {
        if (!guard_) ZELK_CHECK(begin());
        for (const auto& records : files) {
            bool file_stored = true;
            for (const auto& record : records) {
                Status stored = db::upsert_font(*upsert_, record);
                if (stored.ok()) {
                    ++faces_;
                    continue;
                }
                // SQLite may have ended the transaction itself; nothing after it would be atomic.
                if (db::fails_whole_catalog(stored.error()) || (*guard_)->autocommit()) return stored.take_error();
                base::log_warn(kTarget, "upsert failed for {}: {}", record.id, stored.error().display());
                file_stored = false;
            }
            if (!file_stored) ++failed_files_;
        }
        return base::ok_status();
    }

    Status finish(bool completed) override {
        Status status = completed ? commit() : base::ok_status();
        upsert_.reset();
        tx_.reset();
        if (guard_ && cache_kib_) (void)(*guard_)->exec(fmt::format("PRAGMA cache_size = {}", *cache_kib_));
        guard_.reset();
        return status;
    }

    std::uint64_t faces() const { return faces_; }
    std::uint64_t failed_files() const { return failed_files_; }

private:
    Status begin() {
        guard_.emplace(db_.conn());
        ZELK_TRY(auto tx, db::Transaction::begin(**guard_));
        tx_.emplace(std::move(tx));
        ZELK_TRY(auto upsert, db::prepare_upsert_font(**guard_));
        upsert_.emplace(std::move(upsert));
        ZELK_TRY(auto cache, (*guard_)->prepare("PRAGMA cache_size"));
        ZELK_TRY(bool row, cache.step());
        if (row) cache_kib_ = cache.column_int64(0);
        return (*guard_)->exec(fmt::format("PRAGMA cache_size = -{}", kBulkWriteCacheKiB));
    }

    Status commit() {
        if (!guard_) ZELK_CHECK(begin());  // no files: the empty transaction still runs
        return tx_->commit();
    }

    db::Db& db_;
    std::optional<db::DbGuard> guard_;
    std::optional<db::Transaction> tx_;
    std::optional<db::Statement> upsert_;
    std::optional<std::int64_t> cache_kib_;
    std::uint64_t faces_ = 0;
    std::uint64_t failed_files_ = 0;  // files with a record that could not be stored
};

struct Written {
    std::uint64_t faces = 0;
    std::uint64_t failed_files = 0;  // files that gave no record or one that could not be stored
    std::string first_failed;        // the first file that gave no record
};

Result<Written> parse_and_store(db::Db& db, const std::vector<fs::path>& files, const FaceParser& parser,
                                const BeforeParse& before_parse = {}) {
    CatalogWriter writer(db);
    auto piped = parse_and_write(files, parser, writer, before_parse);
    ZELK_CHECK(std::move(piped.written));
    std::string first_failed = piped.first_failed ? base::lossy_utf8(files[*piped.first_failed].native()) : "";
    return Written{writer.faces(), piped.failed_files + writer.failed_files(), std::move(first_failed)};
}

}  // namespace

Result<ScanResult> scan_library(db::Db& db, const platform::AppHandle& app, const FaceParser& parser) {
    std::vector<db::Source> sources;
    {
        auto guard = db.conn();
        ZELK_TRY(auto listed, db::list_sources(*guard));
        sources = std::move(listed);
    }

    std::vector<std::string> missing;
    for (const auto& source : sources)
        if (!folder_readable(source.path)) missing.push_back(source.path);
    const auto files = collect_all_source_files(sources);
    const std::uint64_t total = files.size();
    std::atomic<std::uint64_t> started{0};
    ZELK_TRY(auto written, parse_and_store(db, files, parser, [&](const fs::path& path) {
        std::uint64_t n = started.fetch_add(1) + 1;
        emit_scan_progress(app, {n, 0, 0, total, base::lossy_utf8(path.native())});
    }));

    ScanResult result{total, written.faces, 0, written.failed_files, written.first_failed, std::move(missing)};
    emit_scan_progress(app, {total, result.added, 0, total, ""});
    return result;
}

Result<std::uint64_t> index_source(db::Db& db, const db::Source& source, const FaceParser& parser) {
    ZELK_TRY(auto written, parse_and_store(db, collect_font_files(source), parser));
    return written.faces;
}

}  // namespace zelk::index
