#include "index/parse_files.h"

#include <algorithm>
#include <atomic>
#include <numeric>

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "base/logging.h"
#include "base/panic.h"
#include "base/utf8.h"
#include "index/read_budget.h"

namespace zelk::index {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::index";
// A worker's buffer keeps at most this much between files; the rare bigger file pays for its
// own pages and gives them back at once.
constexpr std::size_t kBufferKeptBytes = std::size_t{16} << 20;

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
    // Largest files first, each pool worker taking the next one when it is free: a library's few
    // huge collections then overlap with the many small files instead of trailing at the end.
    std::vector<std::uintmax_t> sizes(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        std::error_code ec;
        sizes[i] = fs::file_size(paths[i], ec);
        if (ec) sizes[i] = 0;
    }
    std::vector<size_t> order(paths.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return sizes[a] > sizes[b]; });

    std::vector<std::vector<db::FontRecord>> per_file(paths.size());
    ReadBudget& budget = scan_read_budget();
    std::atomic<size_t> next{0};
    const int workers = std::max(1, tbb::this_task_arena::max_concurrency());
    tbb::parallel_for(
        0, workers,
        [&](int) {
            FileBuffer buffer;
            for (size_t k; (k = next.fetch_add(1)) < order.size();) {
                const size_t i = order[k];
                if (before_parse) before_parse(paths[i]);
                // A file past the limit is refused unread and needs no share.
                auto lease = budget.take(sizes[i] <= kMaxFontFileBytes ? static_cast<size_t>(sizes[i]) : 0);
                auto parsed = parse_guarded(paths[i], parser, buffer);
                buffer.trim(kBufferKeptBytes);
                if (parsed.ok()) {
                    per_file[i] = std::move(parsed).value();
                } else {
                    base::log_warn(kTarget, "failed to parse {}: {}", base::lossy_utf8(paths[i].native()),
                                  parsed.error().display());
                }
            }
        },
        tbb::simple_partitioner());

    ParsedFiles out;
    size_t faces = 0;
    for (const auto& recs : per_file) faces += recs.size();
    out.records.reserve(faces);
    for (auto& recs : per_file) {
        if (recs.empty()) ++out.failed_files;
        else out.faces_per_file.push_back(static_cast<std::uint32_t>(recs.size()));
        for (auto& r : recs) out.records.push_back(std::move(r));
        std::vector<db::FontRecord>().swap(recs);
    }
    return out;
}

}  // namespace zelk::index
