/*
 * Cuts text into runs for shaping: each character gets a bidi level, a run closes where the level
 * changes or a paragraph ends, and its character range is then mapped back to bytes of the source
 * text.
 */
#include "shaping/paragraph.h"

#include "shaping/bidi_levels.h"
#include "shaping/run_script.h"
#include "shaping/utf8_chars.h"

namespace zelk::shaping {

std::vector<RunRange> paragraph_runs(std::span<const char32_t> code_points) {
    const auto bidi = bidi_paragraphs(code_points);
    const auto& levels = bidi.levels;
    std::vector<RunRange> runs;
    std::size_t start = 0;
    auto paragraph_end = bidi.ends.begin();
    for (std::size_t i = 0; i < code_points.size(); ++i) {
        const bool ends_paragraph = i + 1 == *paragraph_end;
        if (ends_paragraph) ++paragraph_end;
        // Testing the paragraph first keeps `levels[i + 1]` inside the list, given that the last
        // paragraph end is the text's length. Levels 0 0 1 give [0, 2) and [2, 3).
        if (!ends_paragraph && levels[i + 1] == levels[i]) continue;
        RunRange run{start, i + 1, HB_SCRIPT_COMMON, (levels[i] & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR};
        for (std::size_t k = start; k <= i && run.script == HB_SCRIPT_COMMON; ++k) run.script = script_of(code_points[k]);
        runs.push_back(run);
        start = i + 1;
    }
    return runs;
}

std::vector<TextRun> shape_paragraph(std::string_view text) {
    const auto decoded = decode_text(text);
    std::vector<TextRun> runs;
    for (const auto& r : paragraph_runs(decoded.code_points)) {
        const std::size_t begin = decoded.offsets[r.first];
        // No offset is stored for the end of the text: "aé" has offsets 0 and 1, and a run ending
        // at character 2 ends at byte 3.
        const std::size_t end = r.end == decoded.offsets.size() ? text.size() : decoded.offsets[r.end];
        runs.push_back({std::string(text.substr(begin, end - begin)), r.script, r.direction});
    }
    if (runs.empty()) runs.push_back(TextRun{});
    return runs;
}

}  // namespace zelk::shaping
