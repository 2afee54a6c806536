/*
 * Pulls typed values out of one JSON text, which is only viewed and must outlive the reader. The
 * read methods share pos_, the next byte to read, and depth_, the number of open containers; pos_
 * never passes the end of the text. Callers ask for the type they expect, and a mismatch goes to
 * wrong_type, which describes what stands there instead. Errors take their line and column from
 * pos_, so they must be built before it moves on. After the outermost value the caller ends with
 * finish.
 */
#include "base/json_reader.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>

#include "base/json.h"
#include "base/utf8.h"

namespace zelk::base {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

AppError JsonReader::at_position(std::string_view what, std::size_t consumed) const {
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < consumed; ++i) {
        if (text_[i] == '\n') {
            ++line;
            line_start = i + 1;
        }
    }
    std::size_t column = std::max<std::size_t>(consumed - line_start, 1);
    return AppError::serialization(fmt::format("{} at line {} column {}", what, line, column));
}

AppError JsonReader::fail(std::string_view what) const { return at_position(what, pos_); }

AppError JsonReader::fail_next(std::string_view what) const {
    // At the end of the text there is no next byte; the cap keeps at_position from indexing past
    // it.
    return at_position(what, std::min(pos_ + 1, text_.size()));
}

AppError JsonReader::invalid_length(std::size_t count, const RecordShape& shape) const {
    std::size_t n = shape.keys.size();
    return fail(fmt::format("invalid length {}, expected {} with {} element{}", count, shape.name, n,
                            n == 1 ? "" : "s"));
}

// Maps and sequences are reported at their opening bracket without being read. A scalar is read
// first, so the position is its end, and a malformed scalar returns its own error instead of the
// type mismatch.
AppError JsonReader::wrong_type(const char* expected) {
    skip_ws();
    if (pos_ >= text_.size()) return fail("EOF while parsing a value");
    auto found = [&](std::string_view what) { return fmt::format("invalid type: {}, expected {}", what, expected); };
    char c = text_[pos_];
    if (c == '{') return fail_next(found("map"));
    if (c == '[') return fail_next(found("sequence"));
    if (c == '"') {
        std::string s;
        // read_string calls back here only when no quote comes next, so the two cannot recurse
        // without end.
        auto read = read_string(s);
        if (!read.ok()) return read.take_error();
        return fail(found(fmt::format("string \"{}\"", s)));
    }
    if (text_.substr(pos_, 4) == "true" || text_.substr(pos_, 5) == "false") {
        bool value = c == 't';
        pos_ += value ? 4 : 5;
        return fail(found(value ? "boolean `true`" : "boolean `false`"));
    }
    if (text_.substr(pos_, 4) == "null") {
        pos_ += 4;
        return fail(found("null"));
    }
    std::string_view number;
    auto read = read_number_text(number);
    if (!read.ok()) return read.take_error();
    // Judged by spelling, not value: `1e3` is described as floating point.
    bool integer = number.find_first_of(".eE") == std::string_view::npos;
    return fail(found(fmt::format("{} `{}`", integer ? "integer" : "floating point", number)));
}

void JsonReader::skip_ws() {
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++pos_;
    }
}

bool JsonReader::next_is(char c) {
    skip_ws();
    return pos_ < text_.size() && text_[pos_] == c;
}

// Takes c only when it is the very next byte. Skipping whitespace is left to callers, which is why
// `- 1` is refused as a number.
bool JsonReader::consume(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) {
        ++pos_;
        return true;
    }
    return false;
}

Status JsonReader::open(char c, const char* expected) {
    skip_ws();
    if (!consume(c)) return wrong_type(expected);
    // The 129th nested container fails here before its contents are read, which also bounds the
    // recursion of skip_value.
    if (++depth_ > kMaxJsonDepth) return fail("recursion limit exceeded");
    skip_ws();
    return ok_status();
}

// Undoes the count made by open once the closing bracket is consumed. A failed read never gets
// here, so depth_ stays raised after an error.
Status JsonReader::leave() {
    --depth_;
    return ok_status();
}

Status JsonReader::expect_literal(std::string_view word) {
    // substr stops at the end of the text, so a word cut off there compares unequal.
    if (text_.substr(pos_, word.size()) != word) return fail_next("expected value");
    pos_ += word.size();
    return ok_status();
}

Status JsonReader::read_hex4(std::uint32_t& out) {
    // Checked once for all four digits, so the loop can index without a bounds test.
    if (pos_ + 4 > text_.size()) return fail("EOF while parsing a string");
    out = 0;
    for (int i = 0; i < 4; ++i) {
        char c = text_[pos_++];
        // Each digit moves the earlier ones up four bits: `00e9` ends as 0xE9.
        out <<= 4;
        if (is_digit(c)) out |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') out |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') out |= static_cast<std::uint32_t>(c - 'A' + 10);
        else return fail("invalid escape");
    }
    return ok_status();
}

// Copies the text in runs between escapes. For `a\tb` it appends "a", then the decoded tab, and
// restarts the run at b, which the closing quote flushes.
Status JsonReader::read_string(std::string& out) {
    skip_ws();
    if (!consume('"')) return wrong_type("a string");
    out.clear();
    std::size_t run = pos_;  // start of the unescaped bytes not yet copied
    for (;;) {
        if (pos_ >= text_.size()) return fail("EOF while parsing a string");
        char c = text_[pos_];
        if (c == '"') {
            out.append(text_.substr(run, pos_ - run));
            ++pos_;
            // Checked once over the decoded whole, after the last run has been added.
            if (!is_valid_utf8(out)) return fail("invalid UTF-8 in string");
            return ok_status();
        }
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // non-ASCII text would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
        if (c != '\\') {
            ++pos_;
            continue;
        }
        out.append(text_.substr(run, pos_ - run));
        ++pos_;
        if (pos_ >= text_.size()) return fail("EOF while parsing a string");
        char e = text_[pos_++];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                std::uint32_t cp = 0;
                ZELK_CHECK(read_hex4(cp));
                if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("lone leading surrogate in hex escape");
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (text_.substr(pos_, 2) != "\\u") return fail("unexpected end of hex escape");
                    pos_ += 2;
                    std::uint32_t low = 0;
                    ZELK_CHECK(read_hex4(low));
                    if (low < 0xDC00 || low > 0xDFFF) return fail("lone leading surrogate in hex escape");
                    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 =
                    // U+1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                append_utf8(out, cp);
                break;
            }
            default: return fail("invalid escape");
        }
        run = pos_;
    }
}

// Matches only the letters: in `truex` the x stays unread for the caller's separator check or
// finish to refuse.
Status JsonReader::read_bool(bool& out) {
    skip_ws();
    if (text_.substr(pos_, 4) == "true") {
        pos_ += 4;
        out = true;
        return ok_status();
    }
    if (text_.substr(pos_, 5) == "false") {
        pos_ += 5;
        out = false;
        return ok_status();
    }
    return wrong_type("a boolean");
}

Status JsonReader::read_number_text(std::string_view& out) {
    skip_ws();
    std::size_t start = pos_;
    if (consume('-') && (pos_ >= text_.size() || !is_digit(text_[pos_]))) return fail_next("invalid number");
    if (pos_ >= text_.size() || !is_digit(text_[pos_])) return fail_next("expected value");
    // A leading zero stands alone: `012` yields `0`, and the 1 is left over for the caller to
    // refuse.
    if (!consume('0'))
        while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    if (consume('.')) {
        if (pos_ >= text_.size() || !is_digit(text_[pos_])) return fail_next("invalid number");
        while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    }
    if (consume('e') || consume('E')) {
        if (!consume('+')) consume('-');
        if (pos_ >= text_.size() || !is_digit(text_[pos_])) return fail_next("invalid number");
        while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    }
    // A view into the text itself, with the spelling kept for conversion and messages.
    out = text_.substr(start, pos_ - start);
    return ok_status();
}

bool JsonReader::starts_number() {
    skip_ws();
    return pos_ < text_.size() && (text_[pos_] == '-' || is_digit(text_[pos_]));
}

Status JsonReader::read_f32(float& out) {
    if (!starts_number()) return wrong_type("f32");
    std::string_view number;
    ZELK_CHECK(read_number_text(number));
    auto res = std::from_chars(number.data(), number.data() + number.size(), out);
    // On this error from_chars leaves `out` untouched, so without a second conversion the caller
    // would keep its old value and be told of success. The std::string adds the terminator that
    // strtod needs and the view lacks.
    if (res.ec == std::errc::result_out_of_range) {
        // Beyond the float range: the nearest value is an infinity or a signed zero.
        out = static_cast<float>(std::strtod(std::string(number).c_str(), nullptr));
    }
    return ok_status();
}

// Sign and magnitude are kept apart so that each side of zero has its own limit.
Status JsonReader::read_integer(std::uint64_t max_below_zero, std::uint64_t max_above_zero, const char* expected,
                                std::uint64_t& magnitude, bool& negative) {
    if (!starts_number()) return wrong_type(expected);
    std::string_view number;
    ZELK_CHECK(read_number_text(number));
    // Refused by spelling, so `1.0` and `1e2` fail although their values are whole.
    if (number.find_first_of(".eE") != std::string_view::npos)
        return fail(fmt::format("invalid type: floating point `{}`, expected {}", number, expected));
    negative = number.front() == '-';
    std::string_view digits = number.substr(negative ? 1 : 0);
    auto res = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // Digits too large for 64 bits set res.ec; smaller ones are held to the limit, so 4294967296
    // parses but does not fit a u32.
    bool fits = res.ec == std::errc() && magnitude <= (negative ? max_below_zero : max_above_zero);
    if (!fits) return fail(fmt::format("invalid value: integer `{}`, expected {}", number, expected));
    return ok_status();
}

Status JsonReader::read_u32(std::uint32_t& out) {
    std::uint64_t magnitude = 0;
    bool negative = false;
    // A limit of 0 below zero refuses -1 but accepts `-0`, which reads as 0.
    ZELK_CHECK(read_integer(0, std::numeric_limits<std::uint32_t>::max(), "u32", magnitude, negative));
    out = static_cast<std::uint32_t>(magnitude);
    return ok_status();
}

Status JsonReader::read_i64(std::int64_t& out) {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    bool negative = false;
    // The negative side reaches one further, so -9223372036854775808 is accepted and
    // 9223372036854775808 is not.
    ZELK_CHECK(read_integer(kMax + 1, kMax, "i64", magnitude, negative));
    // Two's complement: the negation of the magnitude, also for -2^63.
    out = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return ok_status();
}

bool JsonReader::read_null() {
    skip_ws();
    if (text_.substr(pos_, 4) != "null") return false;
    pos_ += 4;
    return true;
}

Status JsonReader::read_optional_string(std::optional<std::string>& out) {
    if (read_null()) {
        out.reset();
        return ok_status();
    }
    // read_string needs a string to fill, so after a failed read `out` holds a string, perhaps a
    // partial one, rather than none.
    out.emplace();
    return read_string(*out);
}

Status JsonReader::read_strings(std::vector<std::string>& out) {
    return read_list(out, [this](std::string& s) { return read_string(s); });
}

Status JsonReader::read_u32s(std::vector<std::uint32_t>& out) {
    return read_list(out, [this](std::uint32_t& n) { return read_u32(n); });
}

Status JsonReader::read_i64s(std::vector<std::int64_t>& out) {
    return read_list(out, [this](std::int64_t& n) { return read_i64(n); });
}

// Skipped values are still checked in full: strings are decoded, so a bad escape fails here too.
// Keys repeated inside a skipped object pass, since the callback ignores the key.
Status JsonReader::skip_value() {
    skip_ws();
    if (pos_ >= text_.size()) return fail("EOF while parsing a value");
    switch (text_[pos_]) {
        case '{': return read_object([this](const std::string&) { return skip_value(); });
        case '[': return read_array([this] { return skip_value(); });
        case '"': {
            std::string ignored;
            return read_string(ignored);
        }
        case 't': return expect_literal("true");
        case 'f': return expect_literal("false");
        case 'n': return expect_literal("null");
        // Whatever is left must be a number, so a stray byte ends as "expected value" at its own
        // position.
        default: {
            std::string_view ignored;
            return read_number_text(ignored);
        }
    }
}

// The other reads stop right after their value, so without this call `1 2` would pass as 1.
Status JsonReader::finish() {
    skip_ws();
    if (pos_ != text_.size()) return fail_next("trailing characters");
    return ok_status();
}

}  // namespace zelk::base
