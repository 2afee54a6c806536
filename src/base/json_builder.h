#pragma once
// Builds a Json value through the calls JsonWriter takes, so one write function gives either the
// text or the value, and the value dumps to the very bytes the text writer gives.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace zelk::base {

class JsonBuilder {
public:
    JsonBuilder& begin_object();
    JsonBuilder& end_object();
    JsonBuilder& begin_array();
    JsonBuilder& end_array();
    // The next value is this member's; names are the program's own, valid UTF-8.
    JsonBuilder& key(std::string_view name);

    JsonBuilder& string(std::string_view text);  // invalid UTF-8 becomes U+FFFD
    JsonBuilder& f32(float value);               // null when not finite
    JsonBuilder& u64(std::uint64_t value);
    JsonBuilder& i64(std::int64_t value);
    JsonBuilder& boolean(bool value);
    JsonBuilder& null();

    // The value built so far; the builder is left empty.
    Json take();

private:
    Json& place(Json value);
    Json root_;
    // The containers still open, outermost first; a child never moves while it is open, as
    // nothing is added to its parent meanwhile.
    std::vector<Json*> open_;
    std::string key_;
};

}  // namespace zelk::base
