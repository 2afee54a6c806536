/*
 * Writes the first character of a text as SVG lines. Its skeleton strokes are split into point
 * pairs, and each pair becomes a path of its own because the width changes with direction. The
 * same loop grows the box that sizes the document at the end.
 */
#include "glyph/calligraphy_render.h"

#include <cmath>

#include "glyph/calligraphy_skeletons.h"
#include "base/utf8.h"

namespace zelk::glyph {
namespace {

constexpr float kPi = 3.1415927f;
constexpr float kMargin = 80.0f;

// Width of a stroke running at `direction`: the full size across the nib, aspect × size along it.
float stroke_width(float direction, const NibParams& nib) {
    // A line and its reverse must get the same width, so the angle is reduced to a half turn. With
    // size 40, aspect 0.25 and angle 0, a vertical stroke is 40 wide and a horizontal one 10.
    float b = std::fmod(direction - nib.angle, kPi);
    if (b < 0) b += kPi;
    return (std::fabs(std::sin(b)) * (1.0f - nib.aspect) + nib.aspect) * nib.size;
}

}  // namespace

Result<std::optional<CalligraphySvg>> render_calligraphy_skeleton(std::string_view text, const NibSpec& nib) {
    if (text.empty()) return AppError::message("calligraphy_render requires a non-empty character string");
    const auto step = base::decode_utf8_at(text, 0);
    const char32_t first = step.length ? step.code_point : base::kReplacementCharacter;
    auto strokes = skeleton_strokes(first);
    if (!strokes) return std::optional<CalligraphySvg>{};
    const NibParams params = nib_params(nib);
    std::string paths;
    DrawnBox box;
    bool drawn = false;
    for (const auto& stroke : *strokes) {
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            const SkeletonPoint p = stroke[i - 1], q = stroke[i];
            const float w = stroke_width(std::atan2(q.y - p.y, q.x - p.x), params);
            paths += "<path d=\"M " + svg_number(p.x) + " " + svg_number(p.y) + " L " + svg_number(q.x) + " " +
                     svg_number(q.y) + "\" stroke=\"currentColor\" stroke-width=\"" + svg_number(w) +
                     "\" stroke-linecap=\"round\" stroke-linejoin=\"round\" fill=\"none\"/>";
            box.add(p.x, p.y);
            box.add(q.x, q.y);
            drawn = true;
        }
    }
    // A skeleton without a single segment leaves the box at its inverted start values, which must
    // not reach svg_document.
    if (!drawn) return std::optional<CalligraphySvg>{};
    return std::optional<CalligraphySvg>{svg_document(box, kMargin, paths)};
}

}  // namespace zelk::glyph
