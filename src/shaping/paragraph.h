#pragma once
// Text cut into runs of one direction and one script, in logical order.
#include <hb.h>

#include <string>
#include <string_view>
#include <vector>

namespace zelk::shaping {

struct TextRun {
    std::string text;
    hb_script_t script = HB_SCRIPT_COMMON;
    hb_direction_t direction = HB_DIRECTION_LTR;
};

// Runs are maximal stretches of one bidi level inside one paragraph; each takes the script of
// its first character that gives one. Never empty: empty text gives one empty run.
std::vector<TextRun> shape_paragraph(std::string_view text);

}  // namespace zelk::shaping
