#include "security/url.h"

#include <charconv>

#include <fmt/format.h>

#include "security/url_host.h"

namespace zelk::security {
namespace {

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

bool is_special_scheme(std::string_view scheme) { return scheme == "file" || default_port(scheme).has_value(); }

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Browsers drop leading and trailing controls and blanks, and every tab and newline inside.
std::string prepare(std::string_view in) {
    while (!in.empty() && static_cast<unsigned char>(in.front()) <= 0x20) in.remove_prefix(1);
    while (!in.empty() && static_cast<unsigned char>(in.back()) <= 0x20) in.remove_suffix(1);
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
    }
    return out;
}

enum class EncodeSet { Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_encode_set(unsigned char c, EncodeSet set) {
    if (c <= 0x1F || c >= 0x7F) return true;
    auto any_of = [c](std::string_view chars) { return chars.find(static_cast<char>(c)) != std::string_view::npos; };
    switch (set) {
        case EncodeSet::Fragment: return any_of(" \"<>`");
        case EncodeSet::Query: return any_of(" \"#<>");
        case EncodeSet::SpecialQuery: return any_of(" \"#<>'");
        case EncodeSet::Path: return any_of(" \"#<>?`{}");
        case EncodeSet::Userinfo: return any_of(" \"#<>?`{}/:;=@[\\]^|");
    }
    return false;
}

std::string percent_encode(std::string_view in, EncodeSet set) {
    std::string out;
    out.reserve(in.size());
    for (unsigned char c : in) {
        if (in_encode_set(c, set)) out += fmt::format("%{:02X}", c);
        else out.push_back(static_cast<char>(c));
    }
    return out;
}

bool is_slash(char c, bool special) { return c == '/' || (special && c == '\\'); }

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

bool single_dot(std::string_view s) { return s == "." || equals_ascii_nocase(s, "%2e"); }
bool double_dot(std::string_view s) {
    return s == ".." || equals_ascii_nocase(s, ".%2e") || equals_ascii_nocase(s, "%2e.") ||
           equals_ascii_nocase(s, "%2e%2e");
}

std::vector<std::string> split_segments(std::string_view path) {
    std::vector<std::string> segments;
    if (path.empty()) return segments;
    std::size_t start = path.front() == '/' ? 1 : 0;
    for (;;) {
        auto slash = path.find('/', start);
        segments.emplace_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) return segments;
        start = slash + 1;
    }
}

// Appends the segments of `in` (a path without query or fragment) to `segments`,
// resolving "." and ".." the way the standard does.
void append_path(std::vector<std::string>& segments, std::string_view in, bool special) {
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < in.size() && !is_slash(in[end], special)) ++end;
        auto segment = in.substr(start, end - start);
        bool last = end >= in.size();
        if (double_dot(segment)) {
            if (!segments.empty()) segments.pop_back();
            if (last) segments.emplace_back();
        } else if (single_dot(segment)) {
            if (last) segments.emplace_back();
        } else {
            segments.push_back(percent_encode(segment, EncodeSet::Path));
        }
        if (last) return;
        start = end + 1;
    }
}

std::string join_segments(const std::vector<std::string>& segments) {
    std::string out;
    for (const auto& s : segments) out += "/" + s;
    return out;
}

// Parses what follows the host: path, query and fragment.
void parse_tail(Url& url, std::string_view rest, std::vector<std::string> segments) {
    bool special = url.special();
    auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        url.fragment = percent_encode(rest.substr(hash + 1), EncodeSet::Fragment);
        rest = rest.substr(0, hash);
    }
    auto question = rest.find('?');
    if (question != std::string_view::npos) {
        url.query = percent_encode(rest.substr(question + 1), special ? EncodeSet::SpecialQuery : EncodeSet::Query);
        rest = rest.substr(0, question);
    }
    if (!rest.empty() && is_slash(rest.front(), special)) rest.remove_prefix(1);
    if (special || !rest.empty() || url.host) append_path(segments, rest, special);
    url.path = join_segments(segments);
    if (url.path.empty() && special) url.path = "/";
}

// `rest` starts right after the slashes that open the authority.
Result<Url> parse_authority(Url url, std::string_view rest) {
    bool special = url.special();
    std::size_t end = 0;
    while (end < rest.size() && !is_slash(rest[end], special) && rest[end] != '?' && rest[end] != '#') ++end;
    auto authority = rest.substr(0, end);
    auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        auto userinfo = authority.substr(0, at);
        auto colon = userinfo.find(':');
        url.username = percent_encode(userinfo.substr(0, colon), EncodeSet::Userinfo);
        if (colon != std::string_view::npos) url.password = percent_encode(userinfo.substr(colon + 1), EncodeSet::Userinfo);
        authority = authority.substr(at + 1);
        if (authority.empty()) return AppError::message("invalid credentials");
    }
    std::size_t colon = std::string_view::npos;
    bool in_brackets = false;
    for (std::size_t i = 0; i < authority.size(); ++i) {
        if (authority[i] == '[') in_brackets = true;
        if (authority[i] == ']') in_brackets = false;
        if (authority[i] == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    auto host_text = authority.substr(0, colon);
    if (url.scheme == "file") {
        if (!host_text.empty()) {
            ZELK_TRY(auto host, parse_special_host(host_text));
            url.host = host == "localhost" ? "" : host;
        } else {
            url.host = "";
        }
    } else if (special) {
        if (host_text.empty()) return AppError::message("empty host");
        ZELK_TRY(url.host, parse_special_host(host_text));
    } else {
        ZELK_TRY(url.host, parse_opaque_host(host_text));
    }
    if (colon != std::string_view::npos) {
        auto port_text = authority.substr(colon + 1);
        if (!port_text.empty()) {
            unsigned value = 0;
            for (char c : port_text) {
                if (!is_digit(c)) return AppError::message("invalid port number");
                value = value * 10 + (c - '0');
                if (value > 65535) return AppError::message("invalid port number");
            }
            if (default_port(url.scheme) != value) url.port = static_cast<std::uint16_t>(value);
        }
    }
    parse_tail(url, rest.substr(end), {});
    return url;
}

std::size_t leading_slashes(std::string_view s, bool special) {
    std::size_t n = 0;
    while (n < s.size() && is_slash(s[n], special)) ++n;
    return n;
}

// A reference without a scheme of its own (or with the base's special scheme), read against `base`.
Result<Url> parse_relative(std::string_view rest, const Url& base) {
    bool special = base.special();
    Url url;
    url.scheme = base.scheme;
    if (leading_slashes(rest, special) >= 2) {
        return parse_authority(std::move(url), rest.substr(special ? leading_slashes(rest, true) : 2));
    }
    url.username = base.username;
    url.password = base.password;
    url.host = base.host;
    url.port = base.port;
    if (!rest.empty() && is_slash(rest.front(), special)) {
        parse_tail(url, rest, {});
        return url;
    }
    if (rest.empty() || rest.front() == '?' || rest.front() == '#') {
        url.path = base.path;
        url.query = base.query;
        auto hash = rest.find('#');
        if (!rest.empty() && rest.front() == '?') {
            auto q = rest.substr(1, hash == std::string_view::npos ? std::string_view::npos : hash - 1);
            url.query = percent_encode(q, special ? EncodeSet::SpecialQuery : EncodeSet::Query);
        }
        if (hash != std::string_view::npos) url.fragment = percent_encode(rest.substr(hash + 1), EncodeSet::Fragment);
        return url;
    }
    auto segments = split_segments(base.path);
    if (!segments.empty()) segments.pop_back();
    std::string with_slash = "/" + std::string(rest);
    parse_tail(url, with_slash, std::move(segments));
    return url;
}

}  // namespace

bool Url::special() const { return is_special_scheme(scheme); }

std::string Url::href(bool with_fragment) const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    }
    out += path;
    if (query) out += "?" + *query;
    if (with_fragment && fragment) out += "#" + *fragment;
    return out;
}

Result<Url> parse_url(std::string_view raw, const Url* base) {
    std::string input = prepare(raw);
    std::string_view in = input;
    std::size_t colon = std::string_view::npos;
    if (!in.empty() && is_alpha(in.front())) {
        std::size_t i = 1;
        while (i < in.size() && (is_alpha(in[i]) || is_digit(in[i]) || in[i] == '+' || in[i] == '-' || in[i] == '.')) ++i;
        if (i < in.size() && in[i] == ':') colon = i;
    }
    if (colon == std::string_view::npos) {
        if (!base) return AppError::message("relative URL without a base");
        return parse_relative(in, *base);
    }
    Url url;
    url.scheme = std::string(in.substr(0, colon));
    for (auto& c : url.scheme) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    auto rest = in.substr(colon + 1);
    if (url.scheme == "file") {
        if (leading_slashes(rest, true) >= 2) return parse_authority(std::move(url), rest.substr(2));
        url.host = "";
        parse_tail(url, rest, {});
        return url;
    }
    if (url.special()) {
        if (base && base->scheme == url.scheme && leading_slashes(rest, true) < 2) return parse_relative(rest, *base);
        return parse_authority(std::move(url), rest.substr(leading_slashes(rest, true)));
    }
    if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') return parse_authority(std::move(url), rest.substr(2));
    if (!rest.empty() && rest.front() == '/') {
        parse_tail(url, rest, {});
        return url;
    }
    // An opaque path: nothing of it matters to the gate beyond the scheme.
    auto cut = rest.find_first_of("?#");
    if (cut != std::string_view::npos) parse_tail(url, rest.substr(cut), {});
    url.path = percent_encode(rest.substr(0, cut), EncodeSet::Fragment);
    return url;
}

}  // namespace zelk::security
