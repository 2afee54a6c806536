#include "app/cli_parse.h"

#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "app/json.h"
#include "index/face_extract.h"

namespace zelk::app {

namespace {

// Front-end form of a record, for this development aid only; the catalog's writer is the
// one commands use.
Json record_json(const db::FontRecord& r) {
    Json axes = Json::array();
    for (const auto& a : r.axes) {
        axes.push_back({{"tag", a.tag}, {"minValue", json_f32(a.min_value)}, {"defaultValue", json_f32(a.default_value)},
                        {"maxValue", json_f32(a.max_value)}, {"name", a.name}});
    }
    Json instances = Json::array();
    for (const auto& inst : r.named_instances) {
        Json coords = Json::array();
        for (const auto& [tag, value] : inst.coordinates) coords.push_back(Json::array({tag, json_f32(value)}));
        instances.push_back({{"name", inst.name}, {"coordinates", coords}});
    }
    const auto& f = r.open_type_features;
    Json all = Json::array();
    for (const auto& fi : f.all_features) all.push_back({{"tag", fi.tag}, {"name", fi.name}, {"source", fi.source}});
    Json features = {{"ligatures", f.ligatures},         {"stylisticSets", f.stylistic_sets},
                     {"smallCaps", f.small_caps},        {"oldStyleFigures", f.old_style_figures},
                     {"contextualAlternates", f.contextual_alternates}, {"swashes", f.swashes},
                     {"allFeatures", all}};
    const auto& m = r.outline_metrics;
    Json metrics = {{"strokeContrast", json_f32(m.stroke_contrast)}, {"stemWidthEm", json_f32(m.stem_width_em)},
                    {"counterAreaEm", json_f32(m.counter_area_em)},  {"oWidthEm", json_f32(m.o_width_em)},
                    {"centroidX", json_f32(m.centroid_x)},           {"centroidY", json_f32(m.centroid_y)},
                    {"stddevX", json_f32(m.stddev_x)},               {"stddevY", json_f32(m.stddev_y)},
                    {"covarianceXy", json_f32(m.covariance_xy)}};
    return {{"id", r.id},
            {"path", r.path},
            {"sha256", r.sha256},
            {"familyName", r.family_name},
            {"subfamilyName", r.subfamily_name},
            {"fullName", r.full_name},
            {"postscriptName", r.postscript_name},
            {"vendorId", r.vendor_id},
            {"manufacturer", r.manufacturer},
            {"designer", r.designer},
            {"license", r.license},
            {"version", r.version},
            {"licenseUrl", r.license_url},
            {"licenseType", r.license_type},
            {"origin", r.origin},
            {"category", db::to_text(r.category)},
            {"isSerif", r.is_serif},
            {"isMono", r.is_mono},
            {"isItalic", r.is_italic},
            {"isVariable", r.is_variable},
            {"panose", r.panose},
            {"unitsPerEm", r.units_per_em},
            {"weightClass", r.weight_class},
            {"widthClass", r.width_class},
            {"xHeightEm", json_f32(r.x_height_em)},
            {"capHeightEm", json_f32(r.cap_height_em)},
            {"ascenderEm", json_f32(r.ascender_em)},
            {"descenderEm", json_f32(r.descender_em)},
            {"format", db::to_text(r.format)},
            {"scriptSupport", r.script_support},
            {"unicodeBlocks", r.unicode_blocks},
            {"numGlyphs", r.num_glyphs},
            {"fileSize", r.file_size},
            {"axes", axes},
            {"namedInstances", instances},
            {"openTypeFeatures", features},
            {"outlineMetrics", metrics},
            {"indexedAt", r.indexed_at}};
}

}  // namespace

int run_parse(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << file.string() << ": " << AppError::io("cannot open the file").display() << '\n';
        return 1;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        err << file.string() << ": " << AppError::io("cannot read the file").display() << '\n';
        return 1;
    }
    auto records = index::parse_font_bytes(bytes, file);
    if (!records.ok()) {
        err << file.string() << ": " << records.error().display() << '\n';
        return 1;
    }
    Json list = Json::array();
    for (const auto& r : records.value()) list.push_back(record_json(r));
    out << list.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return 0;
}

}  // namespace zelk::app
