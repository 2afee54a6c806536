#include "index/parse_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <numeric>

#include <tbb/parallel_for.h>
#include <tbb/partitioner.h>
#include <tbb/task_arena.h>

#include "app/json.h"
#include "app/logging.h"
#include "app/panic.h"

namespace zelk::index {
namespace {

constexpr std::string_view kTarget = "zelk_app_lib::index";

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A parser that throws on hostile input must cost only that file, never the scan.
Result<std::vector<db::FontRecord>> parse_guarded(const fs::path& path, const FaceParser& parser) {
    try {
        return parse_font_path(path, parser);
    } catch (const app::PanicError& e) {
        return AppError::font_parse(e.message);
    } catch (const std::exception& e) {
        return AppError::font_parse(e.what());
    } catch (...) {
        return AppError::font_parse(std::string(app::kNonStringPanicPayload));
    }
}

}  // namespace

std::string lossy_path_text(const fs::path& path) { return app::json_lossy_text(path.native()).get<std::string>(); }

Result<FileBytes> read_file_bytes(const fs::path& path) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return AppError::io_errno(errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return AppError::io_errno(errno);
    // Sized from fstat with one spare byte, so that the read that sees the end needs no growth;
    // a file that grows meanwhile is still read to its end.
    size_t capacity = static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 1;
    FileBytes bytes{std::make_unique_for_overwrite<std::uint8_t[]>(capacity), 0};
    for (;;) {
        if (bytes.size == capacity) {
            auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity * 2);
            std::memcpy(bigger.get(), bytes.data.get(), bytes.size);
            bytes.data = std::move(bigger);
            capacity *= 2;
        }
        ssize_t n = ::read(file.fd, bytes.data.get() + bytes.size, capacity - bytes.size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return AppError::io_errno(errno);
        }
        if (n == 0) break;
        bytes.size += static_cast<size_t>(n);
    }
    return bytes;
}

Result<std::vector<db::FontRecord>> parse_font_path(const fs::path& path, const FaceParser& parser) {
    ZELK_TRY(auto bytes, read_file_bytes(path));
    return parser(bytes.span(), path);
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
    std::atomic<size_t> next{0};
    const int workers = std::max(1, tbb::this_task_arena::max_concurrency());
    tbb::parallel_for(
        0, workers,
        [&](int) {
            for (size_t k; (k = next.fetch_add(1)) < order.size();) {
                const size_t i = order[k];
                if (before_parse) before_parse(paths[i]);
                auto parsed = parse_guarded(paths[i], parser);
                if (parsed.ok()) {
                    per_file[i] = std::move(parsed).value();
                } else {
                    app::log_warn(kTarget, "failed to parse {}: {}", lossy_path_text(paths[i]),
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
        for (auto& r : recs) out.records.push_back(std::move(r));
        std::vector<db::FontRecord>().swap(recs);
    }
    return out;
}

}  // namespace zelk::index
