#include "db/font_json.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "base/json_builder.h"
#include "base/json_reader.h"
#include "base/json_writer.h"

namespace zelk::db {

namespace {

using base::JsonReader;

// ---- writing: W is base::JsonWriter for text or base::JsonBuilder for a value ----

template <typename W>
void end_record(W& w, std::string_view path, base::FilePresence* files) {
    if (files && !files->exists(path)) w.key("fileMissing").boolean(true);
    w.end_object();
}

template <typename W>
void write(W& w, const VariationAxis& axis) {
    w.begin_object()
        .key("tag").string(axis.tag)
        .key("minValue").f32(axis.min_value)
        .key("defaultValue").f32(axis.default_value)
        .key("maxValue").f32(axis.max_value)
        .key("name").string(axis.name)
        .end_object();
}

template <typename W>
void write(W& w, const NamedInstance& instance) {
    w.begin_object().key("name").string(instance.name).key("coordinates").begin_array();
    for (const auto& [tag, value] : instance.coordinates) w.begin_array().string(tag).f32(value).end_array();
    w.end_array().end_object();
}

template <typename W>
void write(W& w, const FeatureInfo& feature) {
    w.begin_object()
        .key("tag").string(feature.tag)
        .key("name").string(feature.name)
        .key("source").string(feature.source)
        .end_object();
}

template <typename W, typename T>
void write(W& w, const std::vector<T>& items) {
    w.begin_array();
    for (const auto& item : items) write(w, item);
    w.end_array();
}

template <typename W>
void write(W& w, const OpenTypeFeatures& features) {
    w.begin_object().key("ligatures").boolean(features.ligatures).key("stylisticSets").begin_array();
    for (auto n : features.stylistic_sets) w.u64(n);
    w.end_array()
        .key("smallCaps").boolean(features.small_caps)
        .key("oldStyleFigures").boolean(features.old_style_figures)
        .key("contextualAlternates").boolean(features.contextual_alternates)
        .key("swashes").boolean(features.swashes)
        .key("allFeatures");
    write(w, features.all_features);
    w.end_object();
}

template <typename W>
void write(W& w, const OutlineMetrics& m) {
    w.begin_object()
        .key("strokeContrast").f32(m.stroke_contrast)
        .key("stemWidthEm").f32(m.stem_width_em)
        .key("counterAreaEm").f32(m.counter_area_em)
        .key("oWidthEm").f32(m.o_width_em)
        .key("centroidX").f32(m.centroid_x)
        .key("centroidY").f32(m.centroid_y)
        .key("stddevX").f32(m.stddev_x)
        .key("stddevY").f32(m.stddev_y)
        .key("covarianceXy").f32(m.covariance_xy)
        .end_object();
}

template <typename W, typename T>
void write_bytes(W& w, const T& bytes) {
    w.begin_array();
    for (std::uint8_t b : bytes) w.u64(b);
    w.end_array();
}

template <typename W>
void write(W& w, const FontRecord& f, base::FilePresence* files = nullptr) {
    w.begin_object()
        .key("id").string(f.id)
        .key("path").string(f.path)
        .key("sha256").string(f.sha256)
        .key("familyName").string(f.family_name)
        .key("subfamilyName").string(f.subfamily_name)
        .key("fullName").string(f.full_name)
        .key("postscriptName").string(f.postscript_name)
        .key("vendorId").string(f.vendor_id)
        .key("manufacturer").string(f.manufacturer)
        .key("designer").string(f.designer)
        .key("license").string(f.license)
        .key("version").string(f.version)
        .key("licenseUrl").string(f.license_url)
        .key("licenseType").string(f.license_type)
        .key("origin").string(f.origin)
        .key("category").string(to_text(f.category))
        .key("isSerif").boolean(f.is_serif)
        .key("isMono").boolean(f.is_mono)
        .key("isItalic").boolean(f.is_italic)
        .key("isVariable").boolean(f.is_variable)
        .key("panose");
    write_bytes(w, f.panose);
    w.key("unitsPerEm").u64(f.units_per_em)
        .key("weightClass").u64(f.weight_class)
        .key("widthClass").u64(f.width_class)
        .key("xHeightEm").f32(f.x_height_em)
        .key("capHeightEm").f32(f.cap_height_em)
        .key("ascenderEm").f32(f.ascender_em)
        .key("descenderEm").f32(f.descender_em)
        .key("format").string(to_text(f.format))
        .key("scriptSupport").begin_array();
    for (const auto& name : f.script_support) w.string(name);
    w.end_array().key("unicodeBlocks");
    write_bytes(w, f.unicode_blocks);
    w.key("numGlyphs").u64(f.num_glyphs).key("fileSize").u64(f.file_size).key("axes");
    write(w, f.axes);
    w.key("namedInstances");
    write(w, f.named_instances);
    w.key("openTypeFeatures");
    write(w, f.open_type_features);
    w.key("outlineMetrics");
    write(w, f.outline_metrics);
    w.key("indexedAt").string(f.indexed_at);
    end_record(w, f.path, files);
}

template <typename T>
std::string text_of(const T& value) {
    std::string out;
    base::JsonWriter w(out);
    write(w, value);
    return out;
}

template <typename T>
Json value_of(const T& value) {
    base::JsonBuilder b;
    write(b, value);
    return b.take();
}

// ---- reading ----

Status read(JsonReader& r, std::uint32_t& out) { return r.read_u32(out); }
Status read(JsonReader& r, std::pair<std::string, float>& out);
Status read(JsonReader& r, NamedInstance& out);
Status read(JsonReader& r, FeatureInfo& out);
template <typename T>
Status read(JsonReader& r, std::vector<T>& out);

Status read(JsonReader& r, VariationAxis& out) {
    static constexpr std::array<std::string_view, 5> keys = {"tag", "minValue", "defaultValue", "maxValue", "name"};
    return r.read_fields(keys, 0, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_string(out.tag);
            case 1: return r.read_f32(out.min_value);
            case 2: return r.read_f32(out.default_value);
            case 3: return r.read_f32(out.max_value);
            default: return r.read_string(out.name);
        }
    });
}

Status read(JsonReader& r, std::pair<std::string, float>& out) {
    std::size_t count = 0;
    ZELK_CHECK(r.read_array(
        [&]() -> Status {
            switch (count++) {
                case 0: return r.read_string(out.first);
                case 1: return r.read_f32(out.second);
                default: return r.fail(fmt::format("invalid length {}, expected a tuple of size 2", count));
            }
        },
        "a tuple of size 2"));
    if (count != 2) return r.fail(fmt::format("invalid length {}, expected a tuple of size 2", count));
    return base::ok_status();
}

template <typename T>
Status read(JsonReader& r, std::vector<T>& out) {
    return r.read_list(out, [&](T& item) { return read(r, item); });
}

Status read(JsonReader& r, NamedInstance& out) {
    static constexpr std::array<std::string_view, 2> keys = {"name", "coordinates"};
    return r.read_fields(keys, 0, [&](std::size_t i) -> Status {
        if (i == 0) return r.read_string(out.name);
        return read(r, out.coordinates);
    });
}

Status read(JsonReader& r, FeatureInfo& out) {
    static constexpr std::array<std::string_view, 3> keys = {"tag", "name", "source"};
    return r.read_fields(keys, 0, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_string(out.tag);
            case 1: return r.read_string(out.name);
            default: return r.read_string(out.source);
        }
    });
}

Status read(JsonReader& r, OpenTypeFeatures& out) {
    static constexpr std::array<std::string_view, 7> keys = {
        "ligatures", "stylisticSets", "smallCaps", "oldStyleFigures", "contextualAlternates", "swashes",
        "allFeatures"};
    out.all_features.clear();
    return r.read_fields(keys, 1u << 6, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_bool(out.ligatures);
            case 1: return read(r, out.stylistic_sets);
            case 2: return r.read_bool(out.small_caps);
            case 3: return r.read_bool(out.old_style_figures);
            case 4: return r.read_bool(out.contextual_alternates);
            case 5: return r.read_bool(out.swashes);
            default: return read(r, out.all_features);
        }
    });
}

Status read(JsonReader& r, OutlineMetrics& out) {
    static constexpr std::array<std::string_view, 9> keys = {"strokeContrast", "stemWidthEm", "counterAreaEm",
                                                             "oWidthEm",       "centroidX",   "centroidY",
                                                             "stddevX",        "stddevY",     "covarianceXy"};
    float* fields[] = {&out.stroke_contrast, &out.stem_width_em, &out.counter_area_em,
                       &out.o_width_em,      &out.centroid_x,    &out.centroid_y,
                       &out.stddev_x,        &out.stddev_y,      &out.covariance_xy};
    return r.read_fields(keys, 0, [&](std::size_t i) { return r.read_f32(*fields[i]); });
}

template <typename T>
Result<T> decode(std::string_view text) {
    JsonReader r(text);
    T out{};
    ZELK_CHECK(read(r, out));
    ZELK_CHECK(r.finish());
    return out;
}

}  // namespace

Json to_json(const VariationAxis& axis) { return value_of(axis); }
Json to_json(const NamedInstance& instance) { return value_of(instance); }
Json to_json(const FeatureInfo& feature) { return value_of(feature); }
Json to_json(const OpenTypeFeatures& features) { return value_of(features); }
Json to_json(const OutlineMetrics& metrics) { return value_of(metrics); }
Json to_json(const std::vector<VariationAxis>& axes) { return value_of(axes); }
Json to_json(const std::vector<NamedInstance>& instances) { return value_of(instances); }

std::string encode_axes(const std::vector<VariationAxis>& axes) { return text_of(axes); }
std::string encode_instances(const std::vector<NamedInstance>& instances) { return text_of(instances); }
std::string encode_features(const OpenTypeFeatures& features) { return text_of(features); }
std::string encode_outline_metrics(const OutlineMetrics& metrics) { return text_of(metrics); }

Result<VariationAxis> decode_axis(std::string_view text) { return decode<VariationAxis>(text); }
Result<NamedInstance> decode_instance(std::string_view text) { return decode<NamedInstance>(text); }
Result<FeatureInfo> decode_feature_info(std::string_view text) { return decode<FeatureInfo>(text); }
Result<OpenTypeFeatures> decode_features(std::string_view text) { return decode<OpenTypeFeatures>(text); }
Result<OutlineMetrics> decode_outline_metrics(std::string_view text) { return decode<OutlineMetrics>(text); }
Result<std::vector<VariationAxis>> decode_axes(std::string_view text) {
    return decode<std::vector<VariationAxis>>(text);
}
Result<std::vector<NamedInstance>> decode_instances(std::string_view text) {
    return decode<std::vector<NamedInstance>>(text);
}

void end_font_object(base::JsonWriter& w, std::string_view path, base::FilePresence* files) {
    end_record(w, path, files);
}

void append_font_json(std::string& out, const FontRecord& font, base::FilePresence* files) {
    base::JsonWriter w(out);
    write(w, font, files);
}

std::string font_json_text(const FontRecord& font, base::FilePresence* files) {
    std::string out;
    append_font_json(out, font, files);
    return out;
}

std::string fonts_json_text(const std::vector<FontRecord>& fonts, base::FilePresence* files) {
    std::string out;
    out.reserve(fonts.size() * 1600 + 2);
    out += '[';
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (i) out += ',';
        append_font_json(out, fonts[i], files);
    }
    out += ']';
    return out;
}

Json font_to_json(const FontRecord& font) { return value_of(font); }
Json fonts_to_json(const std::vector<FontRecord>& fonts) {
    Json out = Json::array();
    for (const auto& font : fonts) out.push_back(value_of(font));
    return out;
}

}  // namespace zelk::db
