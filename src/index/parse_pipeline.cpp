#include "index/parse_pipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "base/logging.h"
#include "base/panic.h"
#include "base/utf8.h"
#include "index/read_budget.h"

namespace zelk::index {
namespace {

constexpr std::string_view kPipelineLogTarget = "zelk_app_lib::index";
// A worker's buffer keeps at most this much between files; the rare bigger file pays for its
// own pages and gives them back at once.
constexpr std::size_t kBufferKeptBytes = std::size_t{32} << 20;

// A parser that throws on hostile input must cost only that file, never the scan.
Result<std::vector<db::FontRecord>> parse_guarded(const fs::path& path, const FaceParser& parser,
                                                  FileBuffer& buffer) {
    try {
        return parse_font_path(path, parser, buffer);
    } catch (const base::PanicError& e) {
        return AppError::font_parse(e.message);
    } catch (const std::exception& e) {
        return AppError::font_parse(e.what());
    } catch (...) {
        return AppError::font_parse(std::string(base::kNonStringPanicPayload));
    }
}

// What the parse threads and the writer thread share; every field under `mutex`.
struct Handover {
    explicit Handover(std::size_t files) : records(files), done(files, false) {}

    std::mutex mutex;
    std::condition_variable file_done;  // the writer waits on it
    std::condition_variable room;       // parse threads wait on it
    std::vector<std::vector<db::FontRecord>> records;
    std::vector<bool> done;
    std::size_t written = 0;  // files handed to the writer
    bool stopped = false;     // the writer failed: parse nothing more
    bool abandoned = false;   // the parse threads ended early: write nothing more
};

void parse_files_in_order(const std::vector<fs::path>& paths, const FaceParser& parser,
                          const BeforeParse& before_parse, Handover& handover) {
    ReadBudget& budget = scan_read_budget();
    std::atomic<std::size_t> next{0};
    const int workers = std::max(1, tbb::this_task_arena::max_concurrency());
    tbb::parallel_for(
        0, workers,
        [&](int) {
            FileBuffer buffer(kMaxFontFileBytes, kBufferKeptBytes);
            for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
                {
                    // Every file before i is taken by a thread that is not waiting here, so the
                    // writer always gets to move on.
                    std::unique_lock lock(handover.mutex);
                    handover.room.wait(lock, [&] { return handover.stopped || i < handover.written + kFilesInFlight; });
                    if (handover.stopped) return;
                }
                if (before_parse) before_parse(paths[i]);
                std::error_code ec;
                const auto size = fs::file_size(paths[i], ec);
                // A file past the limit is refused unread and needs no share.
                auto lease = budget.take(!ec && size <= kMaxFontFileBytes ? static_cast<std::size_t>(size) : 0);
                auto parsed = parse_guarded(paths[i], parser, buffer);
                buffer.trim(kBufferKeptBytes);
                std::vector<db::FontRecord> records;
                if (parsed.ok()) {
                    records = std::move(parsed).value();
                } else {
                    base::log_warn(kPipelineLogTarget, "failed to parse {}: {}", base::lossy_utf8(paths[i].native()),
                                   parsed.error().display());
                }
                {
                    std::lock_guard lock(handover.mutex);
                    handover.records[i] = std::move(records);
                    handover.done[i] = true;
                }
                handover.file_done.notify_one();
            }
        },
        tbb::simple_partitioner());
}

// The writer thread's loop: waits for the next files in order and hands them over in batches.
Status write_in_order(Handover& handover, FileRecordsWriter& writer, PipelineResult& result) {
    const std::size_t total = handover.records.size();
    std::size_t ready = 0;  // files [written, ready) are parsed
    bool writing = false;
    std::vector<std::vector<db::FontRecord>> batch;
    while (handover.written < total) {
        {
            std::unique_lock lock(handover.mutex);
            handover.file_done.wait(lock, [&] {
                while (ready < total && handover.done[ready]) ++ready;
                const std::size_t waiting = ready - handover.written;
                return handover.abandoned || ready == total || waiting >= (writing ? 1 : kFilesHeldBeforeWriting);
            });
            if (handover.abandoned) return AppError::message("the parse ended early");
            batch.clear();
            for (std::size_t i = handover.written; i < ready; ++i) batch.push_back(std::move(handover.records[i]));
        }
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (!batch[i].empty()) continue;
            ++result.failed_files;
            if (!result.first_failed) result.first_failed = handover.written + i;
        }
        writing = true;
        Status status = writer.write(batch);
        batch.clear();  // the records are gone before the parse threads get room for more
        {
            std::lock_guard lock(handover.mutex);
            handover.written = ready;
            handover.stopped = !status.ok();
        }
        handover.room.notify_all();
        if (!status.ok()) return status;
    }
    return base::ok_status();
}

}  // namespace

PipelineResult parse_and_write(const std::vector<fs::path>& paths, const FaceParser& parser,
                               FileRecordsWriter& writer, const BeforeParse& before_parse) {
    Handover handover(paths.size());
    PipelineResult result;
    std::exception_ptr writer_panic;
    std::thread writer_thread([&] {
        try {
            Status status = write_in_order(handover, writer, result);
            Status finished = writer.finish(status.ok());
            result.written = status.ok() ? std::move(finished) : std::move(status);
        } catch (...) {
            writer_panic = std::current_exception();
            // What the writer holds (the catalog lock) must be let go on this thread.
            try {
                (void)writer.finish(false);
            } catch (...) {
            }
            {
                std::lock_guard lock(handover.mutex);
                handover.stopped = true;
            }
            handover.room.notify_all();
        }
    });
    try {
        parse_files_in_order(paths, parser, before_parse, handover);
    } catch (...) {
        {
            std::lock_guard lock(handover.mutex);
            handover.abandoned = true;
        }
        handover.file_done.notify_all();
        writer_thread.join();
        throw;
    }
    writer_thread.join();
    if (writer_panic) std::rethrow_exception(writer_panic);
    return result;
}

}  // namespace zelk::index
