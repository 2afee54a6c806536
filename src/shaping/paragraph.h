#pragma once
// Text cut into runs of one direction and one script, in logical order.
#include <hb.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::shaping {

struct TextRun {
    std::string text;
    hb_script_t script = HB_SCRIPT_COMMON;
    hb_direction_t direction = HB_DIRECTION_LTR;
};

// A run as the characters [first, end) of the decoded text, for callers that keep the text.
struct RunRange {
    std::size_t first = 0;
    std::size_t end = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    hb_direction_t direction = HB_DIRECTION_LTR;
};

// Runs are maximal stretches of one bidi level inside one paragraph; each takes the script of
// its first character that gives one. Empty text gives no ranges.
std::vector<RunRange> paragraph_runs(std::span<const char32_t> code_points);

// The same runs as text. Never empty: empty text gives one empty run.
std::vector<TextRun> shape_paragraph(std::string_view text);

}  // namespace zelk::shaping
