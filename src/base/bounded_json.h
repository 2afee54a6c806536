#pragma once
// Reading JSON documents that come from outside: size and nesting are bounded, so a hostile or
// broken file gives an error text instead of exhausting memory or the stack.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.h"
#include "base/json.h"

namespace zelk::base {

// The whole file as text, read as read_bounded_file reads it; not UTF-8 is an io error too.
Result<std::string> read_utf8_file(const std::filesystem::path& path, std::uintmax_t max_bytes);

// One JSON value; objects and arrays nested deeper than `max_depth` are a serialization error,
// as is any syntax error. With nlohmann::json object keys come back sorted by their bytes, with
// zelk::Json in document order. Instantiated for those two types.
// A member named `dropped_member` of an object inside the top-level object is skipped as it is
// read: its value is never built, so a large unused argument costs no more than its text.
template <typename J = nlohmann::json>
Result<J> parse_json_bounded(std::string_view text, std::size_t max_depth = kMaxJsonDepth,
                             std::string_view dropped_member = {});

// A command's payload, bounded as above. A key given twice in one object is refused with
// "duplicate field `{}`": the parsed document would keep only one of the two values, and the
// argument readers could no longer see the repeat.
Result<Json> parse_command_payload(std::string_view text, std::string_view dropped_member = {});

}  // namespace zelk::base
