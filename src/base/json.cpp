#include "base/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/utf8.h"

namespace zelk::base {

Json json_f32(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    // The double nearest to the shortest float text prints as that same text.
    return std::strtod(buf, nullptr);
}

Json json_lossy_text(const std::string& text) { return is_valid_utf8(text) ? Json(text) : Json(lossy_utf8(text)); }

}  // namespace zelk::base
