#include "commands/shape_text.h"

#include <string>
#include <unordered_map>

#include "glyph/nominal_glyph.h"
#include "index/glyph_names.h"
#include "index/sfnt.h"
#include "shaping/paragraph.h"
#include "shaping/shape_run.h"
#include "shaping/utf8_chars.h"

namespace zelk::commands::fonts {

namespace {

std::string script_text(hb_script_t script) {
    char tag[5] = {};
    hb_tag_to_string(hb_script_to_iso15924_tag(script), tag);
    return tag;
}

}  // namespace

Result<Json> shape_text(std::span<const std::uint8_t> file, std::uint64_t face_index, std::string_view text,
                        std::span<const hb_feature_t> features) {
    Json out;
    if (text.empty()) {
        out["runs"] = Json::array();
        out["upem"] = 0;
        out["gidToName"] = Json::object();
        return out;
    }
    // The shaper accepts any bytes as a face, so the shared reader decides whether there is one.
    auto face = index::open_face(file, face_index);
    if (!face) return AppError::font_parse("harfbuzz could not parse this font");
    shaping::ShapingFace shaper(file, static_cast<unsigned>(face_index));
    index::GlyphNames names(*face);

    Json runs = Json::array();
    Json gid_to_name = Json::object();
    for (const auto& run : shaping::shape_paragraph(text)) {
        std::unordered_map<std::uint32_t, char32_t> char_at;
        for (const auto& c : shaping::utf8_chars(run.text)) char_at.emplace(c.offset, c.code_point);
        Json glyphs = Json::array();
        for (const auto& g : shaping::shape_run(shaper, features, run.text, run.script, run.direction)) {
            Json source, naive;
            if (auto it = char_at.find(g.cluster); it != char_at.end()) {
                source = static_cast<std::uint32_t>(it->second);
                if (auto nominal = glyph::nominal_glyph(*face, it->second)) naive = *nominal;
            }
            auto key = std::to_string(g.glyph_id);
            if (!gid_to_name.contains(key)) {
                if (auto name = names.name(g.glyph_id, index::GlyphNameBound::FontGlyphCount)) {
                    gid_to_name[key] = *name;
                }
            }
            glyphs.push_back({{"gid", g.glyph_id},
                              {"cluster", g.cluster},
                              {"xAdvance", g.x_advance},
                              {"yAdvance", g.y_advance},
                              {"xOffset", g.x_offset},
                              {"yOffset", g.y_offset},
                              {"sourceCodepoint", std::move(source)},
                              {"naiveGid", std::move(naive)}});
        }
        runs.push_back({{"direction", run.direction == HB_DIRECTION_RTL ? "rtl" : "ltr"},
                        {"script", script_text(run.script)},
                        {"text", run.text},
                        {"glyphs", std::move(glyphs)}});
    }
    out["runs"] = std::move(runs);
    out["upem"] = shaper.upem();
    out["gidToName"] = std::move(gid_to_name);
    return out;
}

}  // namespace zelk::commands::fonts
