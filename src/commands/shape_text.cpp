#include "commands/shape_text.h"

#include <string>
#include <limits>
#include <set>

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
        const auto chars = shaping::utf8_chars(run.text);
        const auto shaped = shaping::shape_run(shaper, features, run.text, run.script, run.direction);
        std::set<std::uint32_t> cluster_starts;
        for (const auto& g : shaped) cluster_starts.insert(g.cluster);
        Json glyphs = Json::array();
        for (const auto& g : shaped) {
            // A cluster holds every character up to the next one: a base and its marks, say.
            // The glyph is nominal when it is the cmap's glyph of any of them.
            auto next = cluster_starts.upper_bound(g.cluster);
            auto end = next == cluster_starts.end() ? std::numeric_limits<std::uint32_t>::max() : *next;
            Json source, naive;
            for (const auto& c : chars) {
                if (c.offset < g.cluster || c.offset >= end) continue;
                auto nominal = glyph::nominal_glyph(*face, c.code_point);
                if (source.is_null()) {
                    if (c.offset != g.cluster) break;
                    source = static_cast<std::uint32_t>(c.code_point);
                    if (nominal) naive = *nominal;
                }
                if (nominal && *nominal == g.glyph_id) {
                    naive = *nominal;
                    break;
                }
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
