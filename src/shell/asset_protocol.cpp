/*
 * Answers requests for local files by URL, whole or as one byte range. `serve_asset` drives the
 * rest: it decodes the URL into an absolute path, checks that against the scope, opens the file
 * and checks the real path behind the descriptor, then resolves the range against the size taken
 * from that descriptor and reads the bytes through it. A refusal or a failed read ends the request
 * with a status and a short text. `grant_scope_patterns` is the other side: it fills the scope
 * these checks consult.
 */
#include "shell/asset_protocol.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "base/identity.h"
#include "base/logging.h"
#include "base/text_case.h"
#include "base/unique_fd.h"

namespace zelk::shell {
namespace fs = std::filesystem;
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Both ends are inclusive, as in the header, so no ordinary value means "zero bytes"; {1, 0} is
// the marker for a range that cannot be met.
struct ByteRange {
    std::uintmax_t first = 0, last = 0;
};

// The whole string has to be one number: "12x" stops at the x and is refused, as are a sign, a
// space and a value too large for the type.
std::optional<std::uintmax_t> parse_number(std::string_view s) {
    std::uintmax_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// One "bytes=" range against a file of `size` bytes. nullopt: ignore the header (serve it all);
// a range with first > last: unsatisfiable.
std::optional<ByteRange> parse_range(std::string_view header, std::uintmax_t size) {
    constexpr std::string_view prefix = "bytes=";
    if (header.substr(0, prefix.size()) != prefix) return std::nullopt;
    header.remove_prefix(prefix.size());
    if (header.find(',') != std::string_view::npos) return std::nullopt;
    auto dash = header.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    auto first = header.substr(0, dash), last = header.substr(dash + 1);
    if (first.empty()) {
        auto suffix = parse_number(last);
        if (!suffix) return std::nullopt;
        if (*suffix == 0 || size == 0) return ByteRange{1, 0};
        // For 1000 bytes, "bytes=-200" gives 800-999, and "bytes=-5000" is capped to the whole
        // file, 0-999.
        return ByteRange{size - std::min(*suffix, size), size - 1};
    }
    auto a = parse_number(first);
    if (!a) return std::nullopt;
    // Has to precede each `size - 1` below, which would wrap around for an empty file. With 1000
    // bytes, "bytes=1000-" ends here, while "bytes=900-5000" goes on and is cut to 900-999.
    if (*a >= size) return ByteRange{1, 0};
    if (last.empty()) return ByteRange{*a, size - 1};
    auto b = parse_number(last);
    // A backwards range such as "bytes=5-2" counts as malformed, not unsatisfiable, so the header
    // is ignored.
    if (!b || *b < *a) return std::nullopt;
    return ByteRange{*a, std::min(*b, size - 1)};
}

// One answer is read whole into memory; the scan refuses font files past this size too.
constexpr std::uintmax_t kMaxAnswerBytes = std::uintmax_t{256} << 20;

AssetResponse status_only(int status, std::string text) {
    return {status, "text/plain", std::move(text), {}};
}

struct OpenedAsset {
    // Starting at 404 lets the early returns of `open_in_scope` mean "not found" without setting
    // anything.
    int status = 404;  // 200 when opened
    base::UniqueFd fd;
    fs::path real;
    std::uintmax_t size = 0;
};

// Where the file a descriptor holds really is, as the kernel names it.
std::optional<fs::path> descriptor_path(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string buffer(4096, '\0');
    ssize_t n = ::readlink(link.c_str(), buffer.data(), buffer.size());
    // `readlink` cuts a long target without an error, so a completely filled buffer may hold only
    // part of the path and counts as a failure.
    if (n <= 0 || static_cast<size_t>(n) == buffer.size()) return std::nullopt;
    buffer.resize(static_cast<size_t>(n));
    return fs::path(buffer);
}

// Opens `path` once (never blocking on a FIFO) and judges the descriptor: a regular file whose own
// path lies in the scope. Links inside the scope that lead inside it keep working.
OpenedAsset open_in_scope(const fs::path& path, const platform::AssetScope& scope) {
    OpenedAsset opened;
    opened.fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened.fd) return opened;
    auto real = descriptor_path(opened.fd.get());
    if (!real || !scope.is_allowed(*real)) {
        base::log_warn(base::kAppTarget, "asset protocol refused a file outside the scope: {}", path.string());
        opened.status = 403;
        return opened;
    }
    struct stat st {};
    // `fstat` asks the descriptor, not the path, so type and size belong to the very file that is
    // read later. A directory inside the scope stays a 404.
    if (::fstat(opened.fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return opened;
    opened.status = 200;
    opened.real = std::move(*real);
    opened.size = static_cast<std::uintmax_t>(st.st_size);
    return opened;
}

// Fills `out` to the size it already has. `pread` may deliver less than asked, hence the loop; a 0
// before the end means the file is now shorter than when its size was taken, and that is a
// failure.
bool read_exactly(int fd, std::string& out, std::uintmax_t offset) {
    for (size_t done = 0; done < out.size();) {
        ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two characters after the percent sign, so a text ending in "%4" is
        // refused here.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        char c = static_cast<char>(hi * 16 + lo);
        // A NUL would end the C string given to `open` early, and the file opened would not be the
        // path that was checked.
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

std::optional<fs::path> asset_url_path(std::string_view url) {
    const std::string prefix = std::string(kAssetScheme) + "://localhost/";
    if (url.substr(0, prefix.size()) != prefix) return std::nullopt;
    url.remove_prefix(prefix.size());
    // Query and fragment are cut before decoding, so an encoded "%3F" stays a question mark in the
    // file name.
    url = url.substr(0, url.find_first_of("?#"));
    auto decoded = percent_decode(url);
    if (!decoded || decoded->empty()) return std::nullopt;
    // Both forms reach here: the whole path as one encoded segment, or a plain path.
    std::string text = decoded->front() == '/' ? *decoded : "/" + *decoded;
    fs::path path(text);
    if (!path.is_absolute()) return std::nullopt;
    // Runs on the decoded path, so "%2e%2e" is caught just like a literal "..".
    for (const auto& part : path)
        if (part == "..") return std::nullopt;
    return path;
}

void grant_scope_patterns(platform::AssetScope& scope, const std::vector<std::string>& patterns,
                          const std::map<std::string, fs::path>& base_folders) {
    for (const auto& pattern : patterns) {
        std::string text = pattern;
        if (text.ends_with("/*")) text.resize(text.size() - 2);
        if (!text.empty() && text.front() == '$') {
            auto slash = text.find('/');
            auto it = base_folders.find(text.substr(0, slash));
            if (it == base_folders.end() || it->second.empty()) continue;
            text = (it->second / (slash == std::string::npos ? "" : text.substr(slash + 1))).string();
        }
        scope.allow_directory(text, false);
    }
}

std::string_view font_content_type(const fs::path& path) {
    std::string ext = base::ascii_lower(path.extension().string());
    if (ext == ".ttf") return "font/ttf";
    if (ext == ".otf") return "font/otf";
    if (ext == ".ttc") return "font/collection";
    if (ext == ".woff") return "font/woff";
    if (ext == ".woff2") return "font/woff2";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    return "application/octet-stream";
}

AssetResponse serve_asset(std::string_view url, std::optional<std::string_view> range_header,
                          const platform::AssetScope& scope) {
    auto path = asset_url_path(url);
    // A URL that yields no path is answered with 403 as well, not 404.
    if (!path || !scope.is_allowed(*path)) {
        std::string shown = path ? path->string() : std::string(url);
        base::log_warn(base::kAppTarget, "asset protocol not configured to allow the path: {}", shown);
        return status_only(403, "forbidden");
    }
    // One open, and the file judged is the file served: a link swapped between the check above and
    // the read can change what is opened, never what leaves the scope.
    auto opened = open_in_scope(*path, scope);
    if (opened.status != 200) return status_only(opened.status, opened.status == 403 ? "forbidden" : "not found");
    const std::uintmax_t size = opened.size;

    // The type follows the real file's extension, so the name of a link to it has no say.
    AssetResponse r{200, std::string(font_content_type(opened.real)), {}, {{"Accept-Ranges", "bytes"}}};
    ByteRange span{0, size ? size - 1 : 0};
    auto range = range_header ? parse_range(*range_header, size) : std::nullopt;
    if (range) {
        if (range->first > range->last) {
            return {416, "text/plain", "range not satisfiable", {{"Content-Range", "bytes */" + std::to_string(size)}}};
        }
        span = *range;
        r.status = 206;
        r.headers.emplace_back("Content-Range", "bytes " + std::to_string(span.first) + "-" +
                                                    std::to_string(span.last) + "/" + std::to_string(size));
    }
    // An empty file has the span {0, 0}, which would count as one byte, hence its own case.
    std::uintmax_t length = size == 0 ? 0 : span.last - span.first + 1;
    // The limit is on the answer, not the file: a short range of a larger file is still served.
    if (length > kMaxAnswerBytes) {
        base::log_warn(base::kAppTarget, "asset protocol refused a file larger than {} MiB: {}", kMaxAnswerBytes >> 20,
                       opened.real.string());
        return status_only(413, "larger than " + std::to_string(kMaxAnswerBytes >> 20) + " MiB");
    }
    r.body.resize(length);
    if (!read_exactly(opened.fd.get(), r.body, span.first)) return status_only(500, "read failed");
    return r;
}

}  // namespace zelk::shell
