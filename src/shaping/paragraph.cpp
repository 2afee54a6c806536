#include "shaping/paragraph.h"

#include "shaping/bidi_levels.h"
#include "shaping/run_script.h"
#include "shaping/utf8_chars.h"

namespace zelk::shaping {

std::vector<TextRun> shape_paragraph(std::string_view text) {
    auto chars = utf8_chars(text);
    std::vector<char32_t> code_points;
    code_points.reserve(chars.size());
    for (const auto& c : chars) code_points.push_back(c.code_point);
    auto levels = bidi_levels(code_points);

    std::vector<TextRun> runs;
    std::size_t start = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        bool ends_run = i + 1 == chars.size() || levels[i + 1] != levels[i] ||
                        is_paragraph_separator(code_points[i]);
        if (!ends_run) continue;
        TextRun run;
        std::size_t end_byte = i + 1 == chars.size() ? text.size() : chars[i + 1].offset;
        run.text = std::string(text.substr(chars[start].offset, end_byte - chars[start].offset));
        run.direction = (levels[i] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR;
        for (std::size_t k = start; k <= i && run.script == HB_SCRIPT_COMMON; ++k) {
            run.script = script_of(code_points[k]);
        }
        runs.push_back(std::move(run));
        start = i + 1;
    }
    if (runs.empty()) runs.push_back(TextRun{});
    return runs;
}

}  // namespace zelk::shaping
