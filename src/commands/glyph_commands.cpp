/*
 * Draws glyphs of stored fonts and answers them as JSON pictures. A command reads its arguments,
 * resolves the font id to file bytes and a face index, and passes both to the renderer with the
 * size and variation settings. An unresolved font is an error for the call, but a glyph without a
 * picture is null. In a batch that null keeps its place, so answers line up with the requested
 * ids.
 */
#include "commands/glyph_commands.h"

#include "font_cache/font_cache.h"
#include "glyph/render_glyph.h"

namespace zelk::commands {
namespace fonts {
namespace {

// Applies when size is absent or null.
constexpr float kDefaultSize = 48.0f;

Json image_json(const std::optional<glyph::GlyphImage>& image) {
    if (!image) return nullptr;
    Json out = Json::object();
    out["data"] = image->data;
    out["width"] = image->width;
    out["height"] = image->height;
    return out;
}

// The index travels with the bytes because one collection file can hold several faces.
struct FontBytes {
    font_cache::FontBytes bytes;
    std::uint32_t face_index = 0;
};

Result<FontBytes> font_bytes(db::Db& db, const std::string& id) {
    ZELK_TRY(auto source, font_cache::resolve_font_source(db, id));
    ZELK_TRY(auto bytes, font_cache::get_font_bytes(id, source.path));
    return FontBytes{std::move(bytes), static_cast<std::uint32_t>(source.face_index)};
}

}  // namespace

// Reads a list such as [["wght", 650], ["wdth", 90]] into two settings in the same order; an
// absent argument gives none. The shape is checked by hand so that each rejection names the
// "variations" key. reject_type does not return, so every later line can rely on the checks above
// it.
std::vector<glyph::VariationSetting> parse_variations_arg(CommandContext& c) {
    auto arg = c.opt_arg<Json>("variations");
    std::vector<glyph::VariationSetting> out;
    if (!arg || arg->is_null()) return out;
    if (!arg->is_array()) c.reject_type("variations", "invalid type: " + CommandContext::describe(*arg) + ", expected a sequence");
    for (const auto& pair : *arg) {
        if (!pair.is_array()) {
            c.reject_type("variations", "invalid type: " + CommandContext::describe(pair) + ", expected a tuple of size 2");
        }
        // Must precede the indexing below, which is undefined past the end of a const array.
        // ["wght"] is rejected with "invalid length 1".
        if (pair.size() != 2) {
            c.reject_type("variations", "invalid length " + std::to_string(pair.size()) + ", expected a tuple of size 2");
        }
        if (!pair[0].is_string()) {
            c.reject_type("variations", "invalid type: " + CommandContext::describe(pair[0]) + ", expected a string");
        }
        if (!pair[1].is_number()) {
            c.reject_type("variations", "invalid type: " + CommandContext::describe(pair[1]) + ", expected f32");
        }
        // Integers are accepted like floats, so 650 and 650.0 give the same setting.
        out.emplace_back(pair[0].get<std::string>(), static_cast<float>(pair[1].get<double>()));
    }
    return out;
}

Result<Json> render_glyph_for_font(db::Db& db, const std::string& id, std::uint32_t gid, float size,
                                   const std::vector<glyph::VariationSetting>& variations) {
    ZELK_TRY(auto font, font_bytes(db, id));
    return image_json(glyph::render_glyph_png(*font.bytes, font.face_index, gid, size, variations));
}

Result<Json> render_glyphs_for_font(db::Db& db, const std::string& id, const std::vector<std::uint32_t>& gids,
                                    float size, const std::vector<glyph::VariationSetting>& variations) {
    Json out = Json::array();
    // Answered before the font is looked up, so an unknown id with no glyphs gives an empty list
    // and no error.
    if (gids.empty()) return out;
    ZELK_TRY(auto font, font_bytes(db, id));
    // One opened face serves every glyph: each picture is the one a fresh open would draw.
    auto renderer = glyph::GlyphRenderer::open(*font.bytes, font.face_index, size, variations);
    // If the face did not open, each entry is null. The ids [3, 900, 3] give three entries, the
    // repeated one drawn again.
    for (auto gid : gids) out.push_back(image_json(renderer ? renderer->render(gid) : std::nullopt));
    return out;
}

}  // namespace fonts

void register_glyph_commands(Dispatcher& d) {
    d.add("render_glyph", [](CommandContext& c) {
        auto id = c.arg<std::string>("id");
        // Reading as u32 rejects a negative id before any font is loaded.
        auto gid = c.arg<std::uint32_t>("gid");
        auto size = c.opt_arg<float>("size").value_or(fonts::kDefaultSize);
        auto variations = fonts::parse_variations_arg(c);
        return fonts::render_glyph_for_font(c.db(), id, gid, size, variations);
    });
    d.add("render_glyphs", [](CommandContext& c) {
        auto id = c.arg<std::string>("id");
        auto gids = c.arg<std::vector<std::uint32_t>>("gids");
        auto size = c.opt_arg<float>("size").value_or(fonts::kDefaultSize);
        auto variations = fonts::parse_variations_arg(c);
        return fonts::render_glyphs_for_font(c.db(), id, gids, size, variations);
    });
}

}  // namespace zelk::commands
