#pragma once
// Writes compact JSON text straight into a string, the same bytes nlohmann's dump() gives for
// the same values: no whitespace, standard escapes, 32-bit floats through base::json_f32.
// Text that is not valid UTF-8 is written with U+FFFD in place of each invalid sequence.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::db {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    // The next value is this member's.
    JsonWriter& key(std::string_view name);

    JsonWriter& string(std::string_view text);
    JsonWriter& f32(float value);  // null when not finite
    JsonWriter& u64(std::uint64_t value);
    JsonWriter& boolean(bool value);
    JsonWriter& null();

private:
    void separate();
    std::string& out_;
    std::vector<bool> first_in_level_;
    bool after_key_ = false;
};

}  // namespace zelk::db
