/*
 * Appends JSON tokens to a string owned by the caller, so the string must outlive the writer.
 * Values and keys first go through separate(), which decides on a comma from a stack holding one
 * flag per open object or array. The begin methods push a flag and the end methods pop one without
 * checking, so calls must be balanced. reserve_json_text() can be called beforehand to size the
 * string for a large answer.
 */
#include "base/json_writer.h"

#include <sys/mman.h>

#include <charconv>

#include <nlohmann/json.hpp>

#include "base/json.h"
#include "base/utf8.h"

namespace zelk::base {

namespace {

// Copies unescaped stretches in one append; `run` is the first byte not yet written. For a"b, the
// quote at index 1 flushes a, sets `run` to 2 and writes \", and the last append adds b. Bytes
// from 0x80 up pass through, which keeps UTF-8 intact.
void append_escaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text.substr(run));
    out += '"';
}

}  // namespace

void reserve_json_text(std::string& out, std::size_t bytes) {
    constexpr std::uintptr_t kHugePage = 2u << 20;
    if (bytes <= out.capacity()) return;
    out.reserve(bytes);
    if (out.capacity() < 4 * kHugePage) return;
    // Only whole huge pages inside the buffer; a refusal just leaves small pages.
    auto begin = reinterpret_cast<std::uintptr_t>(out.data());
    // Rounds the start up and the end down: a buffer from 3 to 13 MiB advises 4 to 12 MiB. Each
    // end loses less than 2 MiB, so the 8 MiB minimum above keeps the range non-empty.
    auto first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    auto last = (begin + out.capacity()) & ~(kHugePage - 1);
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// In {"a":1,"b":2} the first key finds a true flag and clears it, the value 1 only consumes
// after_key_, and the second key finds false and writes the comma.
void JsonWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (first_in_level_.empty()) return;
    if (!first_in_level_.back()) out_ += ',';
    first_in_level_.back() = false;
}

JsonWriter& JsonWriter::begin_object() {
    separate();
    out_ += '{';
    first_in_level_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_object() {
    out_ += '}';
    // The parent's flag was cleared when this object began, so the next sibling gets its comma.
    first_in_level_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::begin_array() {
    separate();
    out_ += '[';
    first_in_level_.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::end_array() {
    out_ += ']';
    first_in_level_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    append_escaped(out_, name);
    out_ += ':';
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    separate();
    if (is_valid_utf8(text))
        append_escaped(out_, text);
    else
        append_escaped(out_, lossy_utf8(text));
    return *this;
}

JsonWriter& JsonWriter::f32(float value) {
    Json number = json_f32(value);
    // Must return before separate(), because null() calls it too; a second call after a key would
    // write a comma between the colon and the value.
    if (number.is_null()) return null();
    separate();
    char buf[64];
    // The formatter dump() uses for doubles, so both paths write the same digits.
    char* end = nlohmann::detail::to_chars(buf, buf + sizeof buf, number.get<double>());
    out_.append(buf, end);
    return *this;
}

JsonWriter& JsonWriter::u64(std::uint64_t value) {
    separate();
    // The largest value has 20 digits, so the conversion cannot run out of room.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, res.ptr);
    return *this;
}

JsonWriter& JsonWriter::i64(std::int64_t value) {
    separate();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out_.append(buf, res.ptr);
    return *this;
}

JsonWriter& JsonWriter::boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
    separate();
    out_ += json;
    return *this;
}

}  // namespace zelk::base
