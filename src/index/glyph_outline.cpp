#include "index/glyph_outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace zelk::index {

namespace {

constexpr char kOn = 1;      // FT_CURVE_TAG_ON
constexpr char kConic = 0;   // FT_CURVE_TAG_CONIC
constexpr char kCubic = 2;   // FT_CURVE_TAG_CUBIC

// Walks contours like FT_Outline_Decompose but closes with close() instead of a line back to
// the start, so a closing segment adds no point.
bool walk(const FT_Outline& outline, float scale, MetricsPen& pen) {
    auto pt = [&](int i) { return PenPoint{outline.points[i].x * scale, outline.points[i].y * scale}; };
    auto tag = [&](int i) { return static_cast<char>(FT_CURVE_TAG(outline.tags[i])); };
    auto mid = [](PenPoint a, PenPoint b) { return PenPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        int last = outline.contours[c];
        if (last < first || last >= outline.n_points) return false;
        PenPoint v_start = pt(first);
        int i = first;
        if (tag(first) == kCubic) return false;
        if (tag(first) == kConic) {
            if (tag(last) == kOn) {
                v_start = pt(last);
                --last;
            } else {
                v_start = mid(pt(first), pt(last));
            }
            --i;
        }
        pen.move_to(v_start);
        bool closed = false;
        while (i < last) {
            ++i;
            if (tag(i) == kOn) {
                pen.line_to(pt(i));
                continue;
            }
            if (tag(i) == kConic) {
                PenPoint control = pt(i);
                while (true) {
                    if (i >= last) {
                        pen.quad_to(control, v_start);
                        closed = true;
                        break;
                    }
                    ++i;
                    PenPoint p = pt(i);
                    if (tag(i) == kOn) {
                        pen.quad_to(control, p);
                        break;
                    }
                    if (tag(i) != kConic) return false;
                    pen.quad_to(control, mid(control, p));
                    control = p;
                }
                if (closed) break;
                continue;
            }
            // Cubic: two control points, then an end point or the contour's start.
            if (i + 1 > last || tag(i + 1) != kCubic) return false;
            PenPoint c1 = pt(i), c2 = pt(i + 1);
            i += 2;
            if (i <= last) {
                pen.cubic_to(c1, c2, pt(i));
            } else {
                pen.cubic_to(c1, c2, v_start);
                closed = true;
                break;
            }
        }
        pen.close();
        first = outline.contours[c] + 1;
    }
    return true;
}

}  // namespace

OutlineLibrary::OutlineLibrary() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) == 0) library_ = lib;
}

OutlineLibrary::~OutlineLibrary() {
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

OutlineSource::OutlineSource(const OutlineLibrary& library, Bytes file, std::uint32_t face_index) {
    if (!library.handle() || face_index > 0xFFFF) return;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(static_cast<FT_Library>(library.handle()), file.data(), static_cast<FT_Long>(file.size()),
                           static_cast<FT_Long>(face_index), &face) == 0) {
        face_ = face;
    }
}

OutlineSource::~OutlineSource() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::optional<MetricsPen> OutlineSource::draw(std::uint32_t glyph_id, float units_per_em) const {
    if (!face_ || !(units_per_em > 0)) return std::nullopt;
    auto face = static_cast<FT_Face>(face_);
    if (glyph_id >= static_cast<std::uint32_t>(face->num_glyphs)) return std::nullopt;
    if (FT_Load_Glyph(face, glyph_id, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
        return std::nullopt;
    }
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
    MetricsPen pen;
    if (!walk(face->glyph->outline, 1000.0f / units_per_em, pen)) return std::nullopt;
    return pen;
}

}  // namespace zelk::index
