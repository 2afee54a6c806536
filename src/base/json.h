#pragma once
// JSON as the whole program writes it: key order kept as inserted.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

namespace zelk {

using Json = nlohmann::ordered_json;

namespace base {
// Every JSON reader stops at this nesting, so no document can exhaust the stack.
inline constexpr std::size_t kMaxJsonDepth = 128;

// A 32-bit float as the shortest decimal that reads back to the same float (0.1, not
// 0.10000000149011612); not-finite values become null.
Json json_f32(float value);
// Text that may hold invalid UTF-8 (paths): invalid sequences become U+FFFD.
Json json_lossy_text(const std::string& text);
}  // namespace base

}  // namespace zelk
