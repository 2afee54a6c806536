/*
 * Opens a font face from memory with FreeType and draws single glyphs of it as opaque PNGs.
 * GlyphRenderer::open gathers the library, face, tables, strikes and scale in one OpenedFace,
 * which the helpers below take by reference. For a glyph, render tries colour layers, colour
 * strikes, the outline and then EBLC strikes; a source that returns nothing hands over to the
 * next, and the first image made goes to opaque_png. Outline loads leave their points in the
 * face's single glyph slot, so each outline must be rasterised before the next glyph is loaded.
 * Strike loads switch to a separate FT_Size and switch back afterwards.
 */
#include "glyph/render_glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_MULTIPLE_MASTERS_H
#include FT_OUTLINE_H
#include FT_SIZES_H

#include <climits>
#include <cmath>

#include "glyph/bitmap_strikes.h"
#include "glyph/colour_layers.h"
#include "glyph/opaque_png.h"
#include "glyph/resize.h"

namespace zelk::glyph {

struct LibraryCloser {
    void operator()(FT_Library l) const { FT_Done_FreeType(l); }
};
struct FaceCloser {
    void operator()(FT_Face f) const { FT_Done_Face(f); }
};

// The face is declared after its library so that it closes first.
struct OpenedFace {
    std::unique_ptr<FT_LibraryRec_, LibraryCloser> library;
    std::unique_ptr<FT_FaceRec_, FaceCloser> face;
    index::FaceTables tables;
    Strikes strikes;
    bool colour_layers = false;
    bool outlines = false;  // glyf, CFF or CFF2: a bitmap-only face has no outline to draw
    // A selected strike changes how the scaler loads outlines, so strikes get a size of their own.
    FT_Size outline_size = nullptr;
    // Both sizes belong to the face and FT_Done_Face frees them, so they are kept as plain
    // pointers.
    FT_Size strike_size = nullptr;
    // Zero stands for a zero, negative or NaN size; strike_source then declines and outlines are
    // drawn at one pixel per font unit.
    double ppem = 0;
    // At 16 ppem and 1000 units per em this is 64 * 16 / 1000 = 1.024, so x = 500 units becomes
    // 512, which is 8 pixels.
    double scale = 64;  // font units to 26.6 pixels
};

namespace {

// Coverage of one outline with its pixel box: columns from `left`, rows down from `top`.
struct Mask {
    // `top` is measured upward from the baseline, as in the font, while the rows of `coverage` run
    // downward from it.
    std::int64_t left = 0, top = 0;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> coverage;
};

// Union of control boxes in 26.6 pixels. The flag lets the first box replace the zeros, which
// would otherwise stretch the union to the origin.
struct Box {
    FT_Pos x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    bool empty = true;
    void add(const FT_BBox& b) {
        if (empty) {
            x_min = b.xMin, y_min = b.yMin, x_max = b.xMax, y_max = b.yMax;
            empty = false;
            return;
        }
        x_min = std::min(x_min, b.xMin), y_min = std::min(y_min, b.yMin);
        x_max = std::max(x_max, b.xMax), y_max = std::max(y_max, b.yMax);
    }
};

// Clearing the low six bits rounds towards minus infinity for negative values too: -1 gives -64,
// the pixel left of the origin.
FT_Pos floor64(FT_Pos v) { return v & ~FT_Pos{63}; }
// 1 gives 64, 64 stays 64 and -1 gives 0.
FT_Pos ceil64(FT_Pos v) { return (v + 63) & ~FT_Pos{63}; }

// Glyph outlines in font units, scaled here so that no integer-ppem rounding of the scaler applies.
constexpr FT_Int32 kOutlineLoad = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
// Scaled coordinates stay far inside what the rasteriser's arithmetic takes.
constexpr double kMaxCoordinate = double(1LL << 40);

// The scaled outline of a glyph and its control box, or nothing when it cannot be loaded.
std::optional<FT_BBox> load_outline(OpenedFace& f, std::uint16_t glyph) {
    // The points are scaled in place inside the glyph slot, where rasterise picks them up. The
    // range check comes before the casts, so an oversized coordinate refuses the glyph instead of
    // overflowing FT_Pos.
    FT_Face face = f.face.get();
    if (!f.outlines || FT_Load_Glyph(face, glyph, kOutlineLoad) != 0) return std::nullopt;
    if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return std::nullopt;
    FT_Outline& o = face->glyph->outline;
    for (int i = 0; i < o.n_points; ++i) {
        double x = std::round(double(o.points[i].x) * f.scale), y = std::round(double(o.points[i].y) * f.scale);
        if (std::abs(x) > kMaxCoordinate || std::abs(y) > kMaxCoordinate) return std::nullopt;
        o.points[i].x = static_cast<FT_Pos>(x);
        o.points[i].y = static_cast<FT_Pos>(y);
    }
    // A glyph without points, such as a space, keeps this zero box and counts as loaded.
    FT_BBox box{0, 0, 0, 0};
    if (o.n_points > 0) FT_Outline_Get_CBox(&o, &box);
    return box;
}

// Renders the outline just loaded, non-zero winding, anti-aliased, into its own pixel box.
std::optional<Mask> rasterise(OpenedFace& f, const FT_BBox& box) {
    FT_Outline& o = f.face->glyph->outline;
    Mask m;
    if (o.n_points == 0) return m;
    // Rounding outward keeps partly covered edge pixels: xMin 70 and xMax 130 give 64 and 192, so
    // two columns starting at column 1.
    FT_Pos left = floor64(box.xMin), bottom = floor64(box.yMin), right = ceil64(box.xMax), top = ceil64(box.yMax);
    if (!canvas_fits(std::uint64_t(right - left) / 64, std::uint64_t(top - bottom) / 64)) return std::nullopt;
    m.left = left / 64, m.top = top / 64;
    m.width = static_cast<std::uint32_t>((right - left) / 64), m.height = static_cast<std::uint32_t>((top - bottom) / 64);
    // FT_Outline_Render does not clear its target, so the buffer has to start at zero.
    m.coverage.assign(std::size_t{m.width} * m.height, 0);
    if (m.width == 0 || m.height == 0) return m;
    // The rasteriser draws relative to the bitmap's lower left corner, so the box corner moves to
    // the origin. This changes the slot's points, and the outline cannot be rasterised again with
    // the same box.
    FT_Outline_Translate(&o, -left, -bottom);
    // With even-odd filling, overlapping contours would cut holes into each other.
    o.flags &= ~FT_OUTLINE_EVEN_ODD_FILL;
    FT_Bitmap target{};
    target.rows = m.height;
    target.width = m.width;
    // A positive pitch makes the first row in memory the top one, which matches Mask.
    target.pitch = static_cast<int>(m.width);
    target.buffer = m.coverage.data();
    target.pixel_mode = FT_PIXEL_MODE_GRAY;
    target.num_grays = 256;
    FT_Raster_Params params{};
    params.target = &target;
    params.source = &o;
    params.flags = FT_RASTER_FLAG_AA;
    if (FT_Outline_Render(f.library.get(), &o, &params) != 0) return std::nullopt;
    return m;
}

// Only size and coverage are passed on. The position of the box is dropped, so the picture is
// cropped to the glyph and not placed on a baseline.
std::optional<ScaledImage> outline_source(OpenedFace& f, std::uint16_t glyph) {
    auto box = load_outline(f, glyph);
    if (!box) return std::nullopt;
    auto mask = rasterise(f, *box);
    if (!mask) return std::nullopt;
    return ScaledImage{false, mask->width, mask->height, std::move(mask->coverage)};
}

// Rasterises every layer first, because the canvas size is known only from the union of their
// boxes, then paints them in order with later layers on top. One layer that fails gives up the
// whole glyph to the next source.
std::optional<ScaledImage> layers_source(OpenedFace& f, std::uint16_t glyph) {
    auto layers = colour_layers(f.tables, glyph);
    if (!layers) return std::nullopt;
    std::vector<Mask> masks;
    Box all;
    for (const auto& layer : *layers) {
        auto box = load_outline(f, layer.glyph);
        if (!box) return std::nullopt;
        // The slot still holds this layer here. The zero box of an outline without points must
        // stay out of the union, or it would pull the extent to the origin.
        if (f.face->glyph->outline.n_points > 0) all.add(*box);
        auto mask = rasterise(f, *box);
        if (!mask) return std::nullopt;
        masks.push_back(std::move(*mask));
    }
    ScaledImage canvas{true, 0, 0, {}};
    if (all.empty) return canvas;
    // Width and height come from the extent, not from rounding each edge outward.
    std::int64_t left = floor64(all.x_min) / 64, bottom = ceil64(all.y_min) / 64;
    // For x from 32 to 96 the extent is 64, so the canvas is one column wide although the layer's
    // own mask spans two.
    std::int64_t width = ceil64(all.x_max - all.x_min) / 64, height = ceil64(all.y_max - all.y_min) / 64;
    if (!canvas_fits(std::uint64_t(width), std::uint64_t(height))) return std::nullopt;
    std::int64_t top = bottom + height;
    canvas.width = static_cast<std::uint32_t>(width), canvas.height = static_cast<std::uint32_t>(height);
    canvas.pixels.assign(std::size_t(width * height * 4), 0);
    for (std::size_t l = 0; l < masks.size(); ++l) {
        const Mask& m = masks[l];
        const auto& colour = (*layers)[l].rgba;
        // Both tops are measured upward, so their difference is the number of canvas rows above
        // the mask.
        const std::int64_t col0 = m.left - left, row0 = top - m.top;
        for (std::uint32_t y = 0; y < m.height; ++y) {
            std::int64_t row = row0 + y;
            // Masks are rounded outward and can reach past the canvas, so their surplus rows and
            // columns are cut here and below.
            if (row < 0 || row >= height) continue;
            for (std::uint32_t x = 0; x < m.width; ++x) {
                std::int64_t col = col0 + x;
                if (col < 0 || col >= width) continue;
                // Dividing by 256 truncates: full coverage of an opaque colour gives 255 * 255 /
                // 256 = 254, and coverage 1 gives 0 and is skipped.
                unsigned a = unsigned{m.coverage[std::size_t{y} * m.width + x]} * colour[3] / 256;
                if (a == 0) continue;
                std::uint8_t* px = &canvas.pixels[std::size_t(row * width + col) * 4];
                for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>((px[c] * (255 - a) + colour[c] * a) / 256);
                px[3] = static_cast<std::uint8_t>((px[3] * (255 - a) + 255 * a) / 256);
            }
        }
    }
    return canvas;
}

// Makes the strike size current for its scope.
class StrikeSizeScope {
public:
    explicit StrikeSizeScope(OpenedFace& f) : f_(f) { FT_Activate_Size(f.strike_size); }
    // Runs on every return path of decode_strike, so later outline loads find their own size
    // current again.
    ~StrikeSizeScope() { FT_Activate_Size(f_.outline_size); }
    StrikeSizeScope(const StrikeSizeScope&) = delete;
    StrikeSizeScope& operator=(const StrikeSizeScope&) = delete;

private:
    OpenedFace& f_;
};

// The strike's bitmap as the scaler decodes it: premultiplied RGBA, or 8-bit coverage.
std::optional<ScaledImage> decode_strike(OpenedFace& f, std::size_t strike, std::uint16_t glyph) {
    FT_Face face = f.face.get();
    StrikeSizeScope scope(f);
    // The strike number comes from our own reading of the tables. It can be used as FreeType's
    // size index only if both count the same number of strikes.
    if (static_cast<std::size_t>(face->num_fixed_sizes) != f.strikes.ppem.size()) return std::nullopt;
    if (FT_Select_Size(face, static_cast<FT_Int>(strike)) != 0) return std::nullopt;
    // FT_LOAD_SBITS_ONLY makes the load fail when the strike lacks the glyph, instead of falling
    // back to its outline.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_COLOR | FT_LOAD_NO_HINTING | FT_LOAD_SBITS_ONLY) != 0) return std::nullopt;
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP) return std::nullopt;
    const FT_Bitmap& bm = face->glyph->bitmap;
    ScaledImage img{bm.pixel_mode == FT_PIXEL_MODE_BGRA, bm.width, bm.rows, {}};
    if (!canvas_fits(img.width, img.height)) return std::nullopt;
    if (img.colour) {
        img.pixels.resize(std::size_t{img.width} * img.height * 4);
        for (std::uint32_t y = 0; y < img.height; ++y) {
            const std::uint8_t* row = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
            for (std::uint32_t x = 0; x < img.width; ++x) {
                std::uint8_t* px = &img.pixels[(std::size_t{y} * img.width + x) * 4];
                // FreeType stores the pixel as BGRA, so red and blue change places.
                px[0] = row[4 * x + 2], px[1] = row[4 * x + 1], px[2] = row[4 * x], px[3] = row[4 * x + 3];
            }
        }
        return img;
    }
    FT_Bitmap grey;
    FT_Bitmap_Init(&grey);
    // Unpacks 1, 2 and 4 bit pixels to one byte each. The converted bitmap holds memory of the
    // library, so it is released on failure as well as after the copy.
    if (FT_Bitmap_Convert(f.library.get(), &bm, &grey, 1) != 0 || grey.num_grays < 2) {
        FT_Bitmap_Done(f.library.get(), &grey);
        return std::nullopt;
    }
    img.pixels.resize(std::size_t{img.width} * img.height);
    // At least 1, since fewer than two grey levels were refused above, so the division below
    // cannot be by zero.
    const unsigned levels = grey.num_grays - 1u;
    for (std::uint32_t y = 0; y < img.height; ++y) {
        const std::uint8_t* row = grey.buffer + std::ptrdiff_t(y) * grey.pitch;
        for (std::uint32_t x = 0; x < img.width; ++x) {
            // Stretches the levels to 0..255: with 16 levels a 5 becomes 5 * 255 / 15 = 85, with
            // two levels a 1 becomes 255.
            img.pixels[std::size_t{y} * img.width + x] = static_cast<std::uint8_t>(std::min(255u, row[x] * 255u / levels));
        }
    }
    FT_Bitmap_Done(f.library.get(), &grey);
    return img;
}

// Divides colour by alpha, rounding to nearest: 64 at alpha 128 becomes (64 * 255 + 64) / 128 =
// 128. Fully transparent pixels become black, which avoids dividing by zero, and the cap handles
// colour larger than its alpha.
void unpremultiply(ScaledImage& img) {
    if (!img.colour) return;
    for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4) {
        unsigned a = img.pixels[i + 3];
        for (int c = 0; c < 3; ++c) {
            img.pixels[i + c] = a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (img.pixels[i + c] * 255u + a / 2) / a));
        }
    }
}

std::optional<ScaledImage> strike_source(OpenedFace& f, std::uint16_t glyph) {
    if (f.ppem == 0) return std::nullopt;
    // The strike is chosen by whole ppem, but scaling below uses the exact size: at 20.5 ppem the
    // search uses 20, and a 136 pixel wide bitmap of a 109 ppem strike becomes 136 * 20.5 / 109 =
    // 25 pixels wide, truncated.
    auto target = static_cast<std::uint32_t>(std::min(f.ppem, 65535.0));
    auto strike = best_strike(f.tables, f.strikes, glyph, target);
    if (!strike) return std::nullopt;
    const double strike_ppem = f.strikes.ppem[*strike];
    if (strike_ppem == 0) return std::nullopt;
    auto img = decode_strike(f, *strike, glyph);
    if (!img) return std::nullopt;
    if (f.ppem != strike_ppem) {
        auto scaled = [&](std::uint32_t v) {
            // The cap keeps the later conversions to integers in range for extreme sizes.
            return std::min(std::trunc(double(v) * f.ppem / strike_ppem), double(UINT32_MAX));
        };
        double w = scaled(img->width), h = scaled(img->height);
        if (!canvas_fits(std::uint64_t(w), std::uint64_t(h))) return std::nullopt;
        img = resize_mitchell(*img, std::uint32_t(w), std::uint32_t(h), strike_ppem / f.ppem);
    }
    // Must follow the resize: averaging colour that is not premultiplied would let transparent
    // pixels bleed into visible ones.
    unpremultiply(*img);
    return img;
}

// EBLC is left out, so its strikes get their turn only after the outline has failed.
bool is_colour_strike(StrikeTable t) { return t == StrikeTable::Cblc || t == StrikeTable::Sbix; }

}  // namespace

GlyphRenderer::GlyphRenderer(std::unique_ptr<OpenedFace> face) : face_(std::move(face)) {}
GlyphRenderer::GlyphRenderer(GlyphRenderer&&) noexcept = default;
GlyphRenderer& GlyphRenderer::operator=(GlyphRenderer&&) noexcept = default;
// The special members are defined here because destroying the unique_ptr needs the complete
// OpenedFace, which the header only declares.
GlyphRenderer::~GlyphRenderer() = default;

std::optional<GlyphRenderer> GlyphRenderer::open(std::span<const std::uint8_t> bytes, std::uint32_t face_index,
                                                 float size, const std::vector<VariationSetting>& variations) {
    // Sizes the 26.6 arithmetic cannot carry (infinity, 1e30) are refused before any conversion.
    if (std::isinf(size) || (size > 0 && double(size) * 64.0 > double(INT32_MAX))) return std::nullopt;
    auto f = std::make_unique<OpenedFace>();
    auto tables = index::open_face(bytes, face_index);
    // Higher face indexes would reach the scaler as named-instance selectors.
    if (!tables.ok() || face_index > 0xFFFF) return std::nullopt;
    f->tables = std::move(tables).value();
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return std::nullopt;
    f->library.reset(library);
    FT_Face face = nullptr;
    // FreeType reads from this buffer during later glyph loads and makes no copy of it.
    if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), FT_Long(face_index), &face) != 0) {
        return std::nullopt;
    }
    f->face.reset(face);
    f->outline_size = face->size;
    if (FT_New_Size(face, &f->strike_size) != 0) return std::nullopt;
    // Outline loads expect this size to be current, the same state StrikeSizeScope restores.
    FT_Activate_Size(f->outline_size);
    f->ppem = std::isnan(size) || size < 0 ? 0.0 : double(size);
    auto head = f->tables.table(index::make_tag("head"));
    // unitsPerEm lies at byte 18 of the head table.
    auto upem = head ? index::read_u16(*head, 18) : std::nullopt;
    f->scale = f->ppem == 0 || !upem || *upem == 0 ? 64.0 : 64.0 * f->ppem / *upem;
    auto coords = normalized_coords(f->tables, variations);
    if (!coords.empty() && FT_HAS_MULTIPLE_MASTERS(face)) {
        std::vector<FT_Fixed> blend(coords.begin(), coords.end());
        // F2Dot14 to 16.16: 16384 becomes 65536, both meaning 1.0.
        for (auto& c : blend) c *= 4;
        FT_Set_Var_Blend_Coordinates(face, static_cast<FT_UInt>(blend.size()), blend.data());
    }
    // Must be set before the outline test below, which asks which strike table was found.
    f->strikes = strikes_of(f->tables);
    // The scaler sets aside the outlines of a face with CBLC strikes, calling it not scalable.
    f->outlines = (FT_IS_SCALABLE(face) || f->strikes.table != StrikeTable::Cblc) &&
                  (f->tables.table(index::make_tag("glyf")) || f->tables.table(index::make_tag("CFF ")) ||
                   f->tables.table(index::make_tag("CFF2")));
    // COLR layers take their colours from the CPAL palettes, so one table without the other is of
    // no use.
    f->colour_layers = f->tables.table(index::make_tag("COLR")) && f->tables.table(index::make_tag("CPAL"));
    return GlyphRenderer(std::move(f));
}

std::optional<GlyphImage> GlyphRenderer::render(std::uint32_t glyph_id) {
    OpenedFace& f = *face_;
    // Clamping instead of cutting off the high bits keeps 70000 from wrapping round to glyph 4464.
    const auto glyph = static_cast<std::uint16_t>(std::min<std::uint32_t>(glyph_id, 0xFFFF));
    if (glyph >= f.face->num_glyphs) return std::nullopt;
    std::optional<ScaledImage> image;
    if (f.colour_layers) image = layers_source(f, glyph);
    if (!image && is_colour_strike(f.strikes.table)) image = strike_source(f, glyph);
    // An outline without points still counts as an image, so a space ends the search here and EBLC
    // strikes are not tried.
    if (!image) image = outline_source(f, glyph);
    if (!image && f.strikes.table == StrikeTable::Eblc) image = strike_source(f, glyph);
    if (!image) return std::nullopt;
    return opaque_png(*image);
}

// Opens the face anew for each call; to draw several glyphs of one face, keep a GlyphRenderer
// instead.
std::optional<GlyphImage> render_glyph_png(std::span<const std::uint8_t> bytes, std::uint32_t face_index,
                                           std::uint32_t glyph, float size,
                                           const std::vector<VariationSetting>& variations) {
    auto renderer = GlyphRenderer::open(bytes, face_index, size, variations);
    if (!renderer) return std::nullopt;
    return renderer->render(glyph);
}

}  // namespace zelk::glyph
