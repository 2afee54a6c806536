// render_glyphs of 256 glyphs at 48 px through the dispatcher beside a plain FreeType and libpng
// loop (face opened once; load, render and encode each glyph as an opaque RGBA picture).
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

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

std::size_t plain_loop(const std::vector<std::uint8_t>& bytes) {
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    FT_Set_Pixel_Sizes(face, 0, 48);
    std::size_t total = 0;
    for (std::uint32_t g = kFirstGlyph; g < kFirstGlyph + kGlyphs; ++g) {
        if (FT_Load_Glyph(face, g, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        unsigned w = std::max(bm.width, 1u), h = std::max(bm.rows, 1u);
        std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4, 255);
        for (unsigned y = 0; y < bm.rows; ++y) {
            for (unsigned x = 0; x < bm.width; ++x) {
                auto ink = static_cast<std::uint8_t>(255 - bm.buffer[y * bm.pitch + x]);
                std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
                p[0] = p[1] = p[2] = ink;
            }
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = w;
        image.height = h;
        image.format = PNG_FORMAT_RGBA;
        png_alloc_size_t size = 0;
        png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
        std::vector<std::uint8_t> png(size);
        png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr);
        total += size;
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
        if (!reply.ok) st.SkipWithError(reply.error_text.c_str());
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        plain_s += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = static_cast<double>(st.iterations());
    st.counters["render_glyphs_ms"] = ours_s / n * 1e3;
    st.counters["freetype_libpng_ms"] = plain_s / n * 1e3;
    st.counters["ratio_vs_freetype_libpng"] = ours_s / plain_s;
}
BENCHMARK(BM_RenderGlyphsVsFreeTypeLibpng)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
