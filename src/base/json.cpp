#include "base/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zelk::base {

Json json_f32(float value) {
    if (!std::isfinite(value)) return nullptr;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, value);
    *res.ptr = '\0';
    // The double nearest to the shortest float text prints as that same text.
    return std::strtod(buf, nullptr);
}

Json json_lossy_text(const std::string& text) {
    return Json::parse(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace zelk::base
