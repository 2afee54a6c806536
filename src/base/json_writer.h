#pragma once
// Writes compact JSON text straight into a string, the same bytes nlohmann's dump() gives for
// the same values: no whitespace, standard escapes, 32-bit floats through json_f32.
// Text that is not valid UTF-8 is written with U+FFFD in place of each invalid sequence.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::base {

// Room for `bytes` of text in `out`. A buffer of many megabytes is backed by huge pages where
// the system offers them: filling it then faults once per 2 MiB instead of once per 4 KiB,
// which is most of the cost of writing a long answer.
void reserve_json_text(std::string& out, std::size_t bytes);

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    // The next value is this member's; names are the program's own, valid UTF-8.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& f32(float value);  // null when not finite
    JsonWriter& u64(std::uint64_t value);
    JsonWriter& i64(std::int64_t value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();
    // A value that is already compact JSON text, written as it is.
    JsonWriter& raw(std::string_view json);

private:
    void separate();
    std::string& out_;
    std::vector<bool> first_in_level_;
    bool after_key_ = false;
};

}  // namespace zelk::base
