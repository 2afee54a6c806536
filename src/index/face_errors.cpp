/*
 * Builds the font reader's errors through AppError::font_parse, so they share one kind and differ
 * only in their detail text.
 */
#include "index/face_errors.h"

#include <fmt/format.h>

#include "index/sfnt.h"

namespace zelk::index {

AppError out_of_bounds() { return AppError::font_parse("An offset was out of bounds"); }

AppError invalid_sfnt_version(std::uint32_t version) {
    // The version is padded to eight hex digits, so 0x4F54 reads "0x00004F54".
    return AppError::font_parse(fmt::format("Invalid sfnt version 0x{:08X}", version));
}

AppError invalid_ttc_tag(std::uint32_t tag) { return AppError::font_parse("Invalid ttc tag " + tag_text(tag)); }

AppError invalid_face_index(std::uint64_t index) {
    return AppError::font_parse(fmt::format("Invalid index {} for font collection", index));
}

AppError invalid_array_length() { return AppError::font_parse("Specified array length not a multiple of item size"); }

AppError missing_table(std::uint32_t tag) { return AppError::font_parse("the " + tag_text(tag) + " table is missing"); }

AppError invalid_format(std::uint32_t format) { return AppError::font_parse(fmt::format("Invalid format '{}'", format)); }

AppError null_offset() { return AppError::font_parse("An offset was unexpectedly null"); }

// The text is copied into the message, so the view has to live only for this call.
AppError malformed(std::string_view what) { return AppError::font_parse(fmt::format("Malformed data: '{}'", what)); }

}  // namespace zelk::index
