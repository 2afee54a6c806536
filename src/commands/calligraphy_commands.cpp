#include "commands/calligraphy_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "font_cache/font_cache.h"
#include "glyph/calligraphy_render.h"
#include "glyph/calligraphy_trace.h"

namespace zelk::commands {
namespace {

struct Variant {
    std::string_view kind;
    std::array<std::string_view, 3> fields;
    std::size_t field_count;
};

constexpr std::array<Variant, 3> kVariants{{
    {"circular", {"diameter"}, 1},
    {"elliptical", {"major", "minor", "angle"}, 3},
    {"rectangular", {"width", "height", "angle"}, 3},
}};

glyph::NibSpec make_nib(std::size_t variant, const std::array<float, 3>& v) {
    switch (variant) {
        case 0: return glyph::CircularNib{v[0]};
        case 1: return glyph::EllipticalNib{v[0], v[1], v[2]};
        default: return glyph::RectangularNib{v[0], v[1], v[2]};
    }
}

Json svg_json(const std::optional<glyph::CalligraphySvg>& drawn) {
    if (!drawn) return nullptr;
    Json out = Json::object();
    out["svg"] = drawn->svg;
    out["width"] = base::json_f32(drawn->width);
    out["height"] = base::json_f32(drawn->height);
    return out;
}

Result<std::optional<glyph::CalligraphySvg>> trace_glyph_calligraphy(const std::string& id, std::uint32_t code_point,
                                                                     const glyph::NibSpec& nib, db::Db& db) {
    ZELK_TRY(auto source, font_cache::resolve_font_source(db, id));
    ZELK_TRY(auto bytes, font_cache::get_font_bytes(id, source.path));
    return glyph::trace_face_glyph(*bytes, source.face_index, code_point, nib);
}

glyph::NibSpec nib_arg(CommandContext& c) {
    auto read = read_nib(c.arg<Json>("nib").dump());
    if (auto* reason = std::get_if<std::string>(&read)) c.reject_type("nib", *reason);
    return std::get<glyph::NibSpec>(read);
}

}  // namespace

std::variant<glyph::NibSpec, std::string> read_nib(std::string_view json_text) {
    // Keys of the nib object in document order, repeats included: the parsed value keeps one.
    std::vector<std::string> keys;
    Json nib;
    try {
        nib = Json::parse(json_text, [&](int depth, Json::parse_event_t event, Json& parsed) {
            if (event == Json::parse_event_t::key && depth == 1) keys.push_back(parsed.get<std::string>());
            return true;
        });
    } catch (const Json::exception& e) {
        return std::string(e.what());
    }
    if (!nib.is_object()) return "invalid type: " + CommandContext::describe(nib) + ", expected internally tagged enum NibSpec";
    auto given = [&](std::string_view key) { return std::count(keys.begin(), keys.end(), key); };
    if (given("kind") > 1) return std::string("duplicate field `kind`");
    if (given("kind") == 0) return std::string("missing field `kind`");
    const Json& kind = nib["kind"];
    if (!kind.is_string()) return "invalid type: " + CommandContext::describe(kind) + ", expected variant identifier";
    auto variant = std::find_if(kVariants.begin(), kVariants.end(), [&](const Variant& v) { return v.kind == kind.get<std::string>(); });
    if (variant == kVariants.end()) {
        return "unknown variant `" + kind.get<std::string>() + "`, expected one of `circular`, `elliptical`, `rectangular`";
    }
    std::array<float, 3> values{};
    for (std::size_t i = 0; i < variant->field_count; ++i) {
        const std::string field(variant->fields[i]);
        if (given(field) > 1) return "duplicate field `" + field + "`";
        if (given(field) == 0) return "missing field `" + field + "`";
        if (auto reason = ValueReader<float>::read(nib[field], values[i])) return *reason;
        // A number beyond single precision would write "inf" or "nan" into the drawing.
        if (!std::isfinite(values[i])) return "invalid value: `" + field + "` is not a finite single-precision number";
    }
    return make_nib(static_cast<std::size_t>(variant - kVariants.begin()), values);
}

void register_calligraphy_commands(Dispatcher& d) {
    d.add("calligraphy_render", [](CommandContext& c) -> Result<Json> {
        auto character = c.arg<std::string>("character");
        auto nib = nib_arg(c);
        // Read so that a malformed value is refused; the nib's own angle is the only rotation.
        (void)c.opt_arg<float>("penAngle");
        ZELK_TRY(auto drawn, glyph::render_calligraphy_skeleton(character, nib));
        return svg_json(drawn);
    });
    d.add("calligraphy_trace_glyph", [](CommandContext& c) -> Result<Json> {
        auto id = c.arg<std::string>("id");
        auto code_point = c.arg<std::uint32_t>("codepoint");
        auto nib = nib_arg(c);
        (void)c.opt_arg<float>("penAngle");
        ZELK_TRY(auto drawn, trace_glyph_calligraphy(id, code_point, nib, c.db()));
        return svg_json(drawn);
    });
}

}  // namespace zelk::commands
