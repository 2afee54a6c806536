/*
 * Turns a glyph's outline into an SVG path string by letting HarfBuzz walk it and call back for
 * each drawing step. The callbacks append a command letter and its points to the `std::string`
 * passed as draw data, so the path grows in drawing order. One immutable set of callbacks serves
 * every call, and the string is the only state a call has of its own.
 */
#include "shaping/glyph_path.h"

#include <fmt/format.h>

#include <memory>

namespace zelk::shaping {

namespace {

struct DrawFuncsRelease {
    void operator()(hb_draw_funcs_t* f) const { hb_draw_funcs_destroy(f); }
};

// Coordinates are whole design units at the unscaled font's scale; fractions come only from
// variations, and a hundredth of a unit is far below a pixel.
void append_point(std::string& d, float x, float y) { fmt::format_to(std::back_inserter(d), "{:g} {:g}", x, y); }

// The command letter also ends the number before it, so commands need no separator: a move to (10,
// 20) and a line to (30, 20) give "M10 20L30 20".
void move_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto& d = *static_cast<std::string*>(data);
    d += 'M';
    append_point(d, x, y);
}

void line_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float x, float y, void*) {
    auto& d = *static_cast<std::string*>(data);
    d += 'L';
    append_point(d, x, y);
}

void quadratic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float cx, float cy, float x, float y, void*) {
    auto& d = *static_cast<std::string*>(data);
    d += 'Q';
    append_point(d, cx, cy);
    d += ' ';
    append_point(d, x, y);
}

void cubic_to(hb_draw_funcs_t*, void* data, hb_draw_state_t*, float c1x, float c1y, float c2x, float c2y, float x,
              float y, void*) {
    auto& d = *static_cast<std::string*>(data);
    d += 'C';
    append_point(d, c1x, c1y);
    d += ' ';
    append_point(d, c2x, c2y);
    d += ' ';
    append_point(d, x, y);
}

void close_path(hb_draw_funcs_t*, void* data, hb_draw_state_t*, void*) { *static_cast<std::string*>(data) += 'Z'; }

// Built on first use; a function-local static is initialised once even when threads arrive
// together.
hb_draw_funcs_t* svg_path_funcs() {
    static const std::unique_ptr<hb_draw_funcs_t, DrawFuncsRelease> funcs = [] {
        hb_draw_funcs_t* f = hb_draw_funcs_create();
        hb_draw_funcs_set_move_to_func(f, move_to, nullptr, nullptr);
        hb_draw_funcs_set_line_to_func(f, line_to, nullptr, nullptr);
        hb_draw_funcs_set_quadratic_to_func(f, quadratic_to, nullptr, nullptr);
        hb_draw_funcs_set_cubic_to_func(f, cubic_to, nullptr, nullptr);
        hb_draw_funcs_set_close_path_func(f, close_path, nullptr, nullptr);
        hb_draw_funcs_make_immutable(f);
        return std::unique_ptr<hb_draw_funcs_t, DrawFuncsRelease>(f);
    }();
    return funcs.get();
}

}  // namespace

std::string glyph_svg_path(const ShapingFace& face, std::uint32_t gid) {
    std::string d;
    // The callbacks cast their data pointer back to `std::string*`, so what is passed here must be
    // the address of a string.
    hb_font_get_glyph_shape(face.font(), gid, svg_path_funcs(), &d);
    return d;
}

}  // namespace zelk::shaping
