/*
 * Turns a font glyph into one filled SVG path. The code point goes through the face's character
 * map to a glyph, whose outline is flattened into straight contours. Each contour is then shifted
 * point by point according to the nib and added to a shared path string and box, from which the
 * document is built. A failure at any stage before that gives nothing.
 */
#include "glyph/calligraphy_trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "glyph/flatten_pen.h"
#include "index/cmap_table.h"
#include "index/glyph_outline.h"
#include "index/outline_walk.h"
#include "index/sfnt.h"

namespace zelk::glyph {
namespace {

constexpr float kTwoPi = 6.2831855f;

float units_per_em(const index::FaceTables& face) {
    auto head = face.table(index::make_tag("head"));
    // With 54 bytes present the read at offset 18 cannot fail, so its result is dereferenced
    // unchecked.
    if (!head || head->size() < 54) return 1000.0f;
    return float(*index::read_u16(*head, 18));
}

std::optional<std::vector<Contour>> flattened_outline(std::span<const std::uint8_t> file, std::uint64_t face_index,
                                                      const index::FaceTables& face, std::uint32_t code_point) {
    auto map = index::best_char_map(face);
    if (!map) return std::nullopt;
    const std::uint32_t glyph = index::symbol_aware_glyph(*map, code_point);
    if (glyph == 0) return std::nullopt;
    index::OutlineLibrary library;
    // An index beyond what the scaler takes stays beyond it, and the source refuses it.
    index::OutlineSource source(library, file, static_cast<std::uint32_t>(std::min<std::uint64_t>(face_index, 0x10000)));
    const FT_Outline* outline = source.load(glyph);
    if (!outline) return std::nullopt;
    FlattenPen pen;
    if (!index::walk_outline(*outline, 1.0f, pen)) return std::nullopt;
    // Keeps a last contour that was never closed; after a close the pen holds no points and this
    // adds nothing.
    pen.finish_contour();
    return std::move(pen.contours);
}

void write_point(std::string& out, Point p) {
    out += svg_number(p.x);
    out += ' ';
    out += svg_number(p.y);
    out += ' ';
}

// Each point moves along the left-hand normal of its outgoing edge by what the nib writes there.
void write_moved_contour(std::string& out, DrawnBox& box, const Contour& contour, const NibParams& nib, float hw) {
    out += "M ";
    for (std::size_t j = 0; j < contour.size(); ++j) {
        // The index wraps, so the last point takes its direction from the closing edge, which the
        // contour leaves implied.
        const Point p = contour[j], next = contour[(j + 1) % contour.size()];
        const float theta = std::atan2(next.y - p.y, next.x - p.x);
        float b = std::fmod(theta - nib.angle, kTwoPi);
        if (b < 0) b += kTwoPi;
        // The sine keeps its sign here, so m can push to either side. With aspect 0.25, nib angle
        // 0 and hw 20, an edge running straight up gives m = -15, which moves its point 15 to the
        // right.
        const float m = std::sin(b - std::numbers::pi_v<float>) * (1.0f - nib.aspect) * hw;
        const Point moved{p.x - std::sin(theta) * m, p.y + std::cos(theta) * m};
        if (j > 0) out += "L ";
        write_point(out, moved);
        box.add(moved.x, moved.y);
    }
    out += "Z ";
}

}  // namespace

std::optional<CalligraphySvg> trace_face_glyph(std::span<const std::uint8_t> file, std::uint64_t face_index,
                                               std::uint32_t code_point, const NibSpec& nib) {
    auto face = index::open_face(file, face_index);
    if (!face.ok()) return std::nullopt;
    auto contours = flattened_outline(file, face_index, *face, code_point);
    if (!contours) return std::nullopt;
    const float upem = units_per_em(*face);
    const NibParams params = nib_params(nib);
    // Half the nib size, capped in proportion to the em: at 1000 units a nib of 40 gives 20, and
    // one of 500 gives 180 instead of 250.
    const float hw = std::min(params.size * 0.5f, 0.18f * upem);
    std::string path;
    DrawnBox box;
    for (const auto& contour : *contours) {
        if (contour.size() >= 3) {
            write_moved_contour(path, box, contour, params, hw);
            continue;
        }
        // The pen keeps no contour under 2 points, so both indexes exist. A two-point contour is
        // written as it stands, without the nib.
        path += "M ";
        write_point(path, contour[0]);
        path += "L ";
        write_point(path, contour[1]);
        path += "Z ";
        box.add(contour[0].x, contour[0].y);
        box.add(contour[1].x, contour[1].y);
    }
    if (path.empty()) return std::nullopt;
    path.pop_back();  // the one trailing space
    return svg_document(box, 0.08f * upem, "<path d=\"" + path + "\" fill=\"currentColor\"/>");
}

}  // namespace zelk::glyph
