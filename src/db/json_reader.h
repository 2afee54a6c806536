#pragma once
// A strict pull reader over one JSON text, for the stored sub-records: no DOM, typed reads,
// every failure an AppError::serialization with the position. Strings must be valid UTF-8
// with standard escapes; nesting deeper than 128 levels is refused.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace zelk::db {

class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    // Reads "{" and then, for each member, calls on_key(key) which must read (or skip) the
    // value; checks the separators and the closing "}".
    template <typename OnKey>
    Status read_object(OnKey&& on_key) {
        ZELK_CHECK(open('{', "a map"));
        if (consume('}')) return leave();
        for (;;) {
            skip_ws();
            std::string key;
            ZELK_CHECK(read_string(key));
            skip_ws();
            if (!consume(':')) return fail("expected `:`");
            ZELK_CHECK(on_key(key));
            skip_ws();
            if (consume('}')) return leave();
            if (!consume(',')) return fail("expected `,` or `}`");
        }
    }

    // Reads "[" and then calls on_element() for each element; checks separators and "]".
    template <typename OnElement>
    Status read_array(OnElement&& on_element) {
        ZELK_CHECK(open('[', "a sequence"));
        if (consume(']')) return leave();
        for (;;) {
            ZELK_CHECK(on_element());
            skip_ws();
            if (consume(']')) return leave();
            if (!consume(',')) return fail("expected `,` or `]`");
        }
    }

    // Reads an object whose known keys are `keys`: read_known(i) reads the value of keys[i].
    // Other keys are skipped; a key given twice fails with "duplicate field", a missing key whose
    // bit is not in `optional_mask` with "missing field".
    template <std::size_t N, typename ReadKnown>
    Status read_fields(const std::array<std::string_view, N>& keys, std::uint32_t optional_mask,
                       ReadKnown&& read_known) {
        static_assert(N <= 32);
        std::uint32_t seen = 0;
        std::vector<std::string> unknown;
        ZELK_CHECK(read_object([&](const std::string& key) -> Status {
            for (std::size_t i = 0; i < N; ++i) {
                if (key != keys[i]) continue;
                if (seen & (1u << i)) return fail("duplicate field `" + key + "`");
                seen |= 1u << i;
                return read_known(i);
            }
            if (std::find(unknown.begin(), unknown.end(), key) != unknown.end())
                return fail("duplicate field `" + key + "`");
            unknown.push_back(key);
            return skip_value();
        }));
        for (std::size_t i = 0; i < N; ++i)
            if (!(seen & (1u << i)) && !(optional_mask & (1u << i)))
                return AppError::serialization("missing field `" + std::string(keys[i]) + "`");
        return base::ok_status();
    }

    // Whether the next value, after any whitespace, begins with `c`; reads nothing.
    bool next_is(char c);

    Status read_string(std::string& out);
    Status read_bool(bool& out);
    // Any JSON number, to the nearest 32-bit float.
    Status read_f32(float& out);
    // A non-negative integer (no fraction or exponent) that fits 32 bits.
    Status read_u32(std::uint32_t& out);
    // Any valid JSON value, read and dropped.
    Status skip_value();
    // Only whitespace may follow the value.
    Status finish();

    AppError fail(std::string_view what) const;

private:
    void skip_ws();
    bool consume(char c);
    Status open(char c, const char* expected);
    Status leave();
    Status expect_literal(std::string_view word);
    Status read_number_text(std::string_view& out);
    Status read_hex4(std::uint32_t& out);
    AppError wrong_type(const char* expected);

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace zelk::db
