#pragma once
// A font record with every field set to something other than its default.
#include <string>

#include "db/font_record.h"

namespace zelk::test {

inline db::FontRecord sample_font(const std::string& id = std::string(64, 'a'), const std::string& family = "Alpha",
                                  const std::string& style = "Regular") {
    db::FontRecord f;
    f.id = id;
    f.path = "/fonts/" + family + "-" + style + ".ttf";
    f.sha256 = id.substr(0, id.find('#'));
    f.family_name = family;
    f.subfamily_name = style;
    f.full_name = family + " " + style;
    f.postscript_name = family + "-" + style;
    f.vendor_id = std::string("AB\0D", 4);
    f.manufacturer = "Maker";
    f.designer = "Désigner";
    f.license = "Licensed under the OFL";
    f.version = "Version 1.000";
    f.license_url = "https://openfontlicense.org";
    f.license_type = "ofl";
    f.origin = "user-import";
    f.category = db::FontCategory::Serif;
    f.is_serif = true;
    f.is_mono = false;
    f.is_italic = true;
    f.is_variable = true;
    f.panose = {2, 0, 5, 3, 0, 0, 0, 2, 0, 4};
    f.units_per_em = 2048;
    f.weight_class = 700;
    f.width_class = 5;
    f.x_height_em = 0.1f;
    f.cap_height_em = 0.7f;
    f.ascender_em = 0.9765625f;
    f.descender_em = -0.2333f;
    f.format = db::FontFormat::Otf;
    f.script_support = {"Latin", "Greek", "Cyrillic"};
    f.unicode_blocks = {0x07, 0x00, 0x80, 0, 0, 0, 0, 0, 0x01};
    f.num_glyphs = 4242;
    f.file_size = 0xFFFF'FFFF'FFFF'FFF0ull;
    f.axes = {{"wght", 100.0f, 400.0f, 900.0f, "Weight"}, {"wdth", 75.5f, 100.0f, 125.0f, "Width"}};
    f.named_instances = {{"Bold", {{"wght", 700.0f}, {"wdth", 100.0f}}}};
    f.open_type_features = {true, {1, 2, 20}, true, false, true, false,
                            {{"liga", "Standard Ligatures", "GSUB"}, {"kern", "Kerning", "GPOS"}}};
    f.outline_metrics = {1.5f, 0.08f, 0.2f, 0.55f, 0.27f, 0.25f, 0.14f, 0.15f, -0.001f};
    f.indexed_at = "2026-01-02T03:04:05.123456Z";
    return f;
}

}  // namespace zelk::test
