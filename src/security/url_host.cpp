#include "security/url_host.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include <fmt/format.h>
#include <idn2.h>

namespace zelk::security {
namespace {

bool is_ascii_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool forbidden_host_code_point(unsigned char c) {
    switch (c) {
        case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
        case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

bool forbidden_domain_code_point(unsigned char c) {
    return forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

std::string percent_decode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 2 < in.size() && is_ascii_hex(in[i + 1]) && is_ascii_hex(in[i + 2])) {
            out.push_back(static_cast<char>(hex_value(in[i + 1]) * 16 + hex_value(in[i + 2])));
            i += 2;
        } else {
            out.push_back(in[i]);
        }
    }
    return out;
}

std::vector<std::string_view> split_dots(std::string_view s) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        auto dot = s.find('.', start);
        parts.push_back(s.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// One IPv4 part in decimal, octal (leading 0) or hexadecimal (0x); values past 2^32 saturate,
// which every caller refuses anyway.
std::optional<std::uint64_t> ipv4_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    int radix = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        radix = 16;
        s.remove_prefix(2);
    } else if (s.size() >= 2 && s[0] == '0') {
        radix = 8;
        s.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : s) {
        int digit;
        if (radix == 16 && is_ascii_hex(c)) digit = hex_value(c);
        else if (c >= '0' && c <= '9' && c - '0' < radix) digit = c - '0';
        else return std::nullopt;
        value = value > (1ull << 40) ? value : value * radix + digit;
    }
    return value;
}

bool ends_in_number(std::string_view host) {
    auto parts = split_dots(host);
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    auto last = parts.back();
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
    return ipv4_number(last).has_value();
}

Result<std::string> parse_ipv4(std::string_view host) {
    auto parts = split_dots(host);
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return AppError::message("invalid IPv4 address");
    std::vector<std::uint64_t> numbers;
    for (auto part : parts) {
        auto n = ipv4_number(part);
        if (!n) return AppError::message("invalid IPv4 address");
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return AppError::message("invalid IPv4 address");
    }
    std::uint64_t limit = 1ull << (8 * (5 - numbers.size()));
    if (numbers.back() >= limit) return AppError::message("invalid IPv4 address");
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 255, (address >> 8) & 255, address & 255);
}

Result<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
    const AppError bad = AppError::message("invalid IPv6 address");
    std::array<std::uint16_t, 8> address{};
    int piece = 0;
    int compress = -1;
    std::size_t p = 0;
    auto at = [&](std::size_t i) -> char { return i < in.size() ? in[i] : '\0'; };
    if (at(p) == ':') {
        if (at(p + 1) != ':') return bad;
        p += 2;
        compress = ++piece;
    }
    while (p < in.size()) {
        if (piece == 8) return bad;
        if (in[p] == ':') {
            if (compress != -1) return bad;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && p < in.size() && is_ascii_hex(in[p])) {
            value = value * 16 + hex_value(in[p]);
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) return bad;
            p -= length;
            if (piece > 6) return bad;
            int seen = 0;
            while (p < in.size()) {
                int ipv4_piece = -1;
                if (seen > 0) {
                    if (in[p] == '.' && seen < 4) ++p;
                    else return bad;
                }
                if (!(at(p) >= '0' && at(p) <= '9')) return bad;
                while (at(p) >= '0' && at(p) <= '9') {
                    int digit = at(p) - '0';
                    if (ipv4_piece == -1) ipv4_piece = digit;
                    else if (ipv4_piece == 0) return bad;
                    else ipv4_piece = ipv4_piece * 10 + digit;
                    if (ipv4_piece > 255) return bad;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++seen;
                if (seen == 2 || seen == 4) ++piece;
            }
            if (seen != 4) return bad;
            break;
        }
        if (at(p) == ':') {
            ++p;
            if (p >= in.size()) return bad;
        } else if (p < in.size()) {
            return bad;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress != -1) {
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return bad;
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    int best_start = -1, best_len = 1;
    for (int i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && address[j] == 0) ++j;
        if (j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && address[i] == 0) continue;
        ignore0 = false;
        if (i == best_start) {
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        out += fmt::format("{:x}", address[i]);
        if (i != 7) out += ':';
    }
    return out + "]";
}

bool needs_idna(std::string_view domain) {
    for (unsigned char c : domain) {
        if (c >= 0x80) return true;
    }
    for (auto label : split_dots(domain)) {
        if (label.size() >= 4 && ascii_lower(label[0]) == 'x' && ascii_lower(label[1]) == 'n' && label[2] == '-' &&
            label[3] == '-') {
            return true;
        }
    }
    return false;
}

Result<std::string> domain_to_ascii(const std::string& domain) {
    if (!needs_idna(domain)) {
        std::string out = domain;
        for (auto& c : out) c = ascii_lower(c);
        return out;
    }
    std::string lowered = domain;
    for (auto& c : lowered) c = ascii_lower(c);
    char* ascii = nullptr;
    int rc = idn2_lookup_u8(reinterpret_cast<const std::uint8_t*>(lowered.c_str()),
                            reinterpret_cast<std::uint8_t**>(&ascii), IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (rc != IDN2_OK) return AppError::message(fmt::format("invalid international domain name ({})", idn2_strerror(rc)));
    std::string out(ascii);
    idn2_free(ascii);
    return out;
}

}  // namespace

Result<std::string> parse_special_host(std::string_view input) {
    if (!input.empty() && input.front() == '[') {
        if (input.size() < 2 || input.back() != ']') return AppError::message("invalid IPv6 address");
        ZELK_TRY(auto address, parse_ipv6(input.substr(1, input.size() - 2)));
        return serialize_ipv6(address);
    }
    if (input.empty()) return AppError::message("empty host");
    ZELK_TRY(auto ascii, domain_to_ascii(percent_decode(input)));
    if (ascii.empty()) return AppError::message("empty host");
    for (unsigned char c : ascii) {
        if (forbidden_domain_code_point(c)) return AppError::message("invalid domain character");
    }
    if (ends_in_number(ascii)) return parse_ipv4(ascii);
    return ascii;
}

Result<std::string> parse_opaque_host(std::string_view input) {
    if (!input.empty() && input.front() == '[') return parse_special_host(input);
    std::string out;
    for (unsigned char c : input) {
        if (forbidden_host_code_point(c)) return AppError::message("invalid domain character");
        if (c <= 0x1F || c >= 0x7F) out += fmt::format("%{:02X}", c);
        else out.push_back(static_cast<char>(c));
    }
    return out;
}

}  // namespace zelk::security
