#include "index/scan.h"

#include <atomic>

#include "base/logging.h"
#include "db/font_store.h"
#include "base/utf8.h"
#include "index/font_files.h"

namespace zelk::index {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::index";

// One lock, one transaction. A record that cannot be written is logged and skipped; a failed
// COMMIT is rolled back by the transaction and fails the scan.
Status write_records(db::Db& db, const std::vector<db::FontRecord>& records) {
    auto guard = db.conn();
    ZELK_TRY(auto tx, db::Transaction::begin(*guard));
    auto upsert = db::prepare_upsert_font(*guard);
    for (const auto& record : records) {
        Status written = upsert.ok() ? db::upsert_font(upsert.value(), record) : Status(upsert.error());
        if (!written.ok()) base::log_warn(kTarget, "upsert failed for {}: {}", record.id, written.error().display());
    }
    return tx.commit();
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
    ZELK_CHECK(write_records(db, parsed.records));

    ScanResult result{total, parsed.records.size(), 0, parsed.failed_files};
    emit_scan_progress(app, {total, result.added, 0, total, ""});
    return result;
}

Result<std::uint64_t> index_source(db::Db& db, const db::Source& source, const FaceParser& parser) {
    auto parsed = parse_files(collect_font_files(source), parser);
    ZELK_CHECK(write_records(db, parsed.records));
    return static_cast<std::uint64_t>(parsed.records.size());
}

}  // namespace zelk::index
