// render_glyphs of 256 glyphs at 48 px through the dispatcher beside a plain FreeType and libpng
// loop (face opened once; load, render and encode each glyph as an opaque RGBA picture). Both
// sides compress alike: every row Sub-filtered, deflate at the fastest level, so the ratio
// weighs the work around the encoder, not a harder squeeze on one side.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "db/db.h"
#include "db/font_store.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Glyph indices 36 to 291, used by both sides.
constexpr std::uint32_t kFirstGlyph = 36, kGlyphs = 256;

struct DataDir {
    std::filesystem::path path;
    DataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelk-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// libpng delivers the encoded stream in pieces; the io pointer is the vector that encode_png
// registered with png_set_write_fn.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Passed explicitly because libpng would replace a null flush function with its default, which
// expects the io pointer to be a FILE.
void no_flush(png_structp) {}

// The same settings render_glyphs encodes with.
std::size_t encode_png(const std::uint8_t* rgba, unsigned w, unsigned h) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here. The structures are freed and 0 is returned, so a
    // failed picture adds nothing to the total.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &out, append_bytes, no_flush);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed at four bytes a pixel: with w = 30, row 2 starts at byte 240. The
    // multiplication is done in size_t.
    for (unsigned y = 0; y < h; ++y) png_write_row(png, rgba + std::size_t{y} * w * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out.size();
}

// FreeType reads from the caller's buffer without copying it, so bytes must outlive the face.
// Opening the library and face is part of the timed work; reading the file is not.
std::size_t plain_loop(const std::vector<std::uint8_t>& bytes) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    // A width of 0 means the same as the height, giving the 48 px that the render_glyphs payload
    // asks for.
    FT_Set_Pixel_Sizes(face, 0, 48);
    std::size_t total = 0;
    for (std::uint32_t g = kFirstGlyph; g < kFirstGlyph + kGlyphs; ++g) {
        if (FT_Load_Glyph(face, g, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        // A blank glyph such as a space has an empty bitmap, and PNG does not allow a zero
        // dimension, so it becomes one white pixel.
        unsigned w = std::max(bm.width, 1u), h = std::max(bm.rows, 1u);
        // Filling with 255 makes the picture white and opaque; the loop below overwrites three
        // colour bytes and leaves alpha alone.
        std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4, 255);
        for (unsigned y = 0; y < bm.rows; ++y) {
            for (unsigned x = 0; x < bm.width; ++x) {
                // Coverage is turned into dark ink on white: 0 gives 255, 200 gives 55, 255 gives
                // 0. Rows are stepped by pitch, which may be larger than the width.
                auto ink = static_cast<std::uint8_t>(255 - bm.buffer[y * bm.pitch + x]);
                std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
                p[0] = p[1] = p[2] = ink;
            }
        }
        total += encode_png(rgba.data(), w, h);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return total;
}

void BM_RenderGlyphsVsFreeTypeLibpng(benchmark::State& st) {
    std::ifstream in(kFont, std::ios::binary);
    if (!in) {
        st.SkipWithError("fonts-dejavu-core is not installed");
        return;
    }
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Must come before state, so that the folder is deleted after the state has been destroyed.
    DataDir dir;
    auto state = zelk::app::make_headless_state(dir.path, nullptr).value();
    auto dispatcher = zelk::app::build_dispatcher();
    zelk::db::FontRecord row;
    row.id = std::string(64, 'd');
    row.path = kFont;
    {
        auto guard = state.db->conn();
        (void)zelk::db::upsert_font(*guard, row);
    }
    zelk::Json gids = zelk::Json::array();
    // The 256 glyphs travel in one request, so routing and argument reading are paid once per
    // iteration.
    for (std::uint32_t g = kFirstGlyph; g < kFirstGlyph + kGlyphs; ++g) gids.push_back(g);
    const zelk::Json payload{{"id", row.id}, {"gids", gids}, {"size", 48}};

    using clock = std::chrono::steady_clock;
    double ours_s = 0, plain_s = 0;
    for (auto _ : st) {
        auto t0 = clock::now();
        auto reply = dispatcher.invoke("render_glyphs", payload, state);
        auto t1 = clock::now();
        benchmark::DoNotOptimize(plain_loop(bytes));
        auto t2 = clock::now();
        // Checked after the last clock reading, so the test counts towards neither side.
        if (!reply.ok) st.SkipWithError(reply.error_text.c_str());
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(st.iterations());
    // Total seconds become milliseconds per batch of 256 glyphs: 0.2 s over 10 iterations gives 20
    // ms.
    st.counters["render_glyphs_ms"] = ours_s / n * 1e3;
    st.counters["freetype_libpng_ms"] = plain_s / n * 1e3;
    st.counters["ratio_vs_freetype_libpng"] = ours_s / plain_s;
}
BENCHMARK(BM_RenderGlyphsVsFreeTypeLibpng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
