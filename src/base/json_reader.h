#pragma once
// The one strict pull reader over a JSON text, for every record the program reads back: no
// DOM, typed reads, every failure an AppError::serialization whose text ends with
// " at line L column C" (both from 1), where the reading stopped. Strings must be valid UTF-8
// with standard escapes; nesting deeper than 128 levels is refused.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace zelk::base {

// A record's field table. Read as an object, keys match exactly; as an array, the values stand
// in table order.
struct RecordShape {
    std::string_view name;  // "struct MarketplaceEntry", as messages name it
    std::span<const std::string_view> keys;  // at most 32: one bit each in the masks
    std::uint32_t optional_mask = 0;  // object form: the keys that may be absent
    std::size_t min_elements = 0;     // array form: the values that must be present
};

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Reads "{" and then, for each member, calls on_key(key) which must read (or skip) the
    // value; checks the separators and the closing "}".
    template <typename OnKey>
    Status read_object(OnKey&& on_key, const char* expected = "a map") {
        ZELK_CHECK(open('{', expected));
        if (consume('}')) return leave();
        for (;;) {
            skip_ws();
            if (pos_ >= text_.size()) return fail("EOF while parsing an object");
            if (!at('"')) return fail_next("key must be a string");
            std::string key;
            ZELK_CHECK(read_string(key));
            skip_ws();
            if (!consume(':')) return fail_next("expected `:`");
            ZELK_CHECK(on_key(key));
            skip_ws();
            if (consume('}')) return leave();
            if (!consume(',')) return fail_next("expected `,` or `}`");
        }
    }

    // Reads "[" and then calls on_element() for each element; checks separators and "]".
    template <typename OnElement>
    Status read_array(OnElement&& on_element, const char* expected = "a sequence") {
        ZELK_CHECK(open('[', expected));
        if (consume(']')) return leave();
        for (;;) {
            ZELK_CHECK(on_element());
            skip_ws();
            if (consume(']')) return leave();
            if (!consume(',')) return fail_next("expected `,` or `]`");
        }
    }

    // Reads an object whose known keys are `keys` (at most 32): read_known(i) reads the value of keys[i].
    // Other keys are skipped with their value; any key given twice fails with "duplicate field",
    // the first absent key (in table order) whose bit is not in `optional_mask` with
    // "missing field". Absent fields keep what the caller put there.
    template <typename ReadKnown>
    Status read_fields(std::span<const std::string_view> keys, std::uint32_t optional_mask, ReadKnown&& read_known,
                       const char* expected = "a map") {
        std::uint32_t seen = 0;
        std::vector<std::string> unknown;
        ZELK_CHECK(read_object(
            [&](const std::string& key) -> Status {
                for (std::size_t i = 0; i < keys.size(); ++i) {
                    if (key != keys[i]) continue;
                    if (seen & (1u << i)) return fail("duplicate field `" + key + "`");
                    seen |= 1u << i;
                    return read_known(i);
                }
                if (std::find(unknown.begin(), unknown.end(), key) != unknown.end())
                    return fail("duplicate field `" + key + "`");
                unknown.push_back(key);
                return skip_value();
            },
            expected));
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!(seen & (1u << i)) && !(optional_mask & (1u << i)))
                return fail("missing field `" + std::string(keys[i]) + "`");
        return ok_status();
    }

    // A record in object form (read_fields) or array form: read_known(i) for each value in
    // table order, at least shape.min_elements of them and none past the last field. Values
    // left off keep what the caller put there.
    template <typename ReadKnown>
    Status read_record(const RecordShape& shape, ReadKnown&& read_known) {
        skip_ws();
        std::string expected(shape.name);
        if (at('{')) return read_fields(shape.keys, shape.optional_mask, read_known, expected.c_str());
        if (!at('[')) return wrong_type(expected.c_str());
        std::size_t count = 0;
        ZELK_CHECK(read_array(
            [&]() -> Status {
                if (count == shape.keys.size()) return invalid_length(count + 1, shape);
                return read_known(count++);
            },
            expected.c_str()));
        if (count < shape.min_elements) return invalid_length(count, shape);
        return ok_status();
    }

    // An array whose elements read_one(item) reads into fresh values appended to `out`.
    template <typename T, typename ReadOne>
    Status read_list(std::vector<T>& out, ReadOne&& read_one) {
        out.clear();
        return read_array([&]() -> Status {
            T item{};
            ZELK_CHECK(read_one(item));
            out.push_back(std::move(item));
            return ok_status();
        });
    }
    Status read_strings(std::vector<std::string>& out);
    Status read_u32s(std::vector<std::uint32_t>& out);
    Status read_i64s(std::vector<std::int64_t>& out);

    // Whether the next value, after any whitespace, begins with `c`; reads nothing.
    bool next_is(char c);
    // Reads a null when one comes next.
    bool read_null();

    Status read_string(std::string& out);
    // A string, or null for none.
    Status read_optional_string(std::optional<std::string>& out);
    Status read_bool(bool& out);
    // Any JSON number, to the nearest 32-bit float.
    Status read_f32(float& out);
    // An integer (no fraction or exponent) from 0 to 4294967295.
    Status read_u32(std::uint32_t& out);
    // An integer (no fraction or exponent) within the signed 64-bit range.
    Status read_i64(std::int64_t& out);
    // Any valid JSON value, read and dropped.
    Status skip_value();
    // Only whitespace may follow the value.
    Status finish();

    // `what` with the position of the last byte read.
    AppError fail(std::string_view what) const;
    // `what` with the position of the byte that comes next (where the reading stopped on it).
    AppError fail_next(std::string_view what) const;
    // "invalid length {count}, expected {shape.name} with N elements".
    AppError invalid_length(std::size_t count, const RecordShape& shape) const;

private:
    void skip_ws();
    bool at(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool consume(char c);
    Status open(char c, const char* expected);
    Status leave();
    Status expect_literal(std::string_view word);
    Status read_number_text(std::string_view& out);
    bool starts_number();
    // An integer of at most `max_below_zero` below zero or `max_above_zero` above it.
    Status read_integer(std::uint64_t max_below_zero, std::uint64_t max_above_zero, const char* expected,
                        std::uint64_t& magnitude, bool& negative);
    Status read_hex4(std::uint32_t& out);
    // "invalid type: {what is there}, expected {expected}"; a scalar is read to describe it.
    AppError wrong_type(const char* expected);
    AppError at_position(std::string_view what, std::size_t consumed) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
};

}  // namespace zelk::base
