#pragma once
// The script a character gives its run: ASCII letters and a few curated blocks.
#include <hb.h>

namespace zelk::shaping {

// HB_SCRIPT_COMMON when the character gives no script.
hb_script_t script_of(char32_t code_point);

}  // namespace zelk::shaping
