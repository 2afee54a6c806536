#pragma once
// The detail texts the font reader's failures carry to the front end, one function per condition.
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace zelk::index {

// Fewer bytes than a read needs.
AppError out_of_bounds();
// The first four bytes of a file or a face are no known signature.
AppError invalid_sfnt_version(std::uint32_t version);
// A collection header of a version this reader does not know.
AppError invalid_ttc_tag(std::uint32_t tag);
// A face index at or above the face count.
AppError invalid_face_index(std::uint64_t index);
// An array length that is not a multiple of its record size.
AppError invalid_array_length();
// A table the operation cannot do without.
AppError missing_table(std::uint32_t tag);
// A subtable format the operation does not read.
AppError invalid_format(std::uint32_t format);
// An offset that must not be 0.
AppError null_offset();
// Data that is well-formed byte for byte but not usable; `what` names the fault.
AppError malformed(std::string_view what);

}  // namespace zelk::index
