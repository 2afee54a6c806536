#pragma once
// The script a character gives its run, by its Unicode Script property.
#include <hb.h>

namespace zelk::shaping {

// HB_SCRIPT_COMMON for a character that takes its neighbours' script (Common, Inherited,
// Unknown). Hiragana and Katakana give Han.
hb_script_t script_of(char32_t code_point);

}  // namespace zelk::shaping
