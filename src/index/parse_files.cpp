#include "index/parse_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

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

Result<std::vector<std::uint8_t>> read_file_bytes(const fs::path& path) {
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0) return AppError::io_errno(errno);
    struct stat st {};
    if (::fstat(file.fd, &st) != 0) return AppError::io_errno(errno);
    // Sized from fstat, but read to the end: the file may change while we read it.
    std::vector<std::uint8_t> bytes(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 1);
    size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(file.fd, bytes.data() + used, bytes.size() - used);
        if (n < 0) {
            if (errno == EINTR) continue;
            return AppError::io_errno(errno);
        }
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    bytes.resize(used);
    bytes.shrink_to_fit();
    return bytes;
}

Result<std::vector<db::FontRecord>> parse_font_path(const fs::path& path, const FaceParser& parser) {
    ZELK_TRY(auto bytes, read_file_bytes(path));
    return parser(bytes, lossy_path_text(path));
}

ParsedFiles parse_files(const std::vector<fs::path>& paths, const FaceParser& parser, const BeforeParse& before_parse) {
    std::vector<std::vector<db::FontRecord>> per_file(paths.size());
    tbb::parallel_for(tbb::blocked_range<size_t>(0, paths.size(), 1), [&](const tbb::blocked_range<size_t>& range) {
        for (size_t i = range.begin(); i != range.end(); ++i) {
            if (before_parse) before_parse(paths[i]);
            auto parsed = parse_guarded(paths[i], parser);
            if (parsed.ok()) {
                per_file[i] = std::move(parsed).value();
            } else {
                app::log_warn(kTarget, "failed to parse {}: {}", lossy_path_text(paths[i]), parsed.error().display());
            }
        }
    });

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
