#include "db/font_json.h"

#include <limits>
#include <set>

#include "db/utf8.h"

namespace zelk::db {

namespace {

Json text_json(const std::string& text) { return is_valid_utf8(text) ? Json(text) : Json(lossy_utf8(text)); }

// ---- writing ----

// Keys are appended in the order given; the objects are built fresh, so no key repeats.
class ObjectWriter {
public:
    explicit ObjectWriter(std::size_t size) : json_(Json::object()) {
        json_.get_ref<Json::object_t&>().reserve(size);
    }
    ObjectWriter& add(const char* key, Json value) {
        json_.get_ref<Json::object_t&>().emplace_back(key, std::move(value));
        return *this;
    }
    Json take() { return std::move(json_); }

private:
    Json json_;
};

template <typename T>
Json list_json(const std::vector<T>& items) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(items.size());
    for (const auto& item : items) out.push_back(to_json(item));
    return out;
}

// ---- reading ----

AppError unreadable(std::string reason) { return AppError::serialization(std::move(reason)); }

std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "boolean `" + v.dump() + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + v.dump() + "`";
        case Json::value_t::number_float: return "floating point `" + v.dump() + "`";
        case Json::value_t::string: return "string " + v.dump();
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

AppError wrong_type(const Json& v, const char* expected) {
    return unreadable("invalid type: " + describe(v) + ", expected " + expected);
}

// The whole text as one JSON value; a repeated key in any object makes it unreadable.
Result<Json> parse_strict(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) return unreadable("expected value at line 1 column 1");
    std::vector<std::set<std::string>> open_objects;
    std::string duplicate;
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
            case Json::parse_event_t::object_end: open_objects.pop_back(); break;
            case Json::parse_event_t::key:
                if (!open_objects.back().insert(parsed.get<std::string>()).second && duplicate.empty())
                    duplicate = parsed.get<std::string>();
                break;
            default: break;
        }
        return true;
    };
    Json value = Json::parse(text.begin(), text.end(), watch, false);
    if (value.is_discarded()) return unreadable("malformed JSON");
    if (!duplicate.empty()) return unreadable("duplicate field `" + duplicate + "`");
    return value;
}

Result<const Json*> member(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) return unreadable(std::string("missing field `") + key + "`");
    return &*it;
}

Status read_value(const Json& v, std::string& out) {
    if (!v.is_string()) return wrong_type(v, "a string");
    out = v.get<std::string>();
    return app::ok_status();
}

Status read_value(const Json& v, bool& out) {
    if (!v.is_boolean()) return wrong_type(v, "a boolean");
    out = v.get<bool>();
    return app::ok_status();
}

Status read_value(const Json& v, float& out) {
    if (!v.is_number()) return wrong_type(v, "f32");
    out = static_cast<float>(v.get<double>());
    return app::ok_status();
}

Status read_value(const Json& v, std::uint32_t& out) {
    if (!v.is_number_unsigned() || v.get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
        return wrong_type(v, "u32");
    out = static_cast<std::uint32_t>(v.get<std::uint64_t>());
    return app::ok_status();
}

Status read_value(const Json& v, std::pair<std::string, float>& out) {
    if (!v.is_array() || v.size() != 2) return wrong_type(v, "a tuple of size 2");
    ZELK_CHECK(read_value(v[0], out.first));
    return read_value(v[1], out.second);
}

Status read_value(const Json& v, VariationAxis& out);
Status read_value(const Json& v, NamedInstance& out);
Status read_value(const Json& v, FeatureInfo& out);

template <typename T>
Status read_value(const Json& v, std::vector<T>& out) {
    if (!v.is_array()) return wrong_type(v, "a sequence");
    out.clear();
    out.reserve(v.size());
    for (const auto& element : v) {
        T item{};
        ZELK_CHECK(read_value(element, item));
        out.push_back(std::move(item));
    }
    return app::ok_status();
}

template <typename T>
Status read_field(const Json& obj, const char* key, T& out) {
    ZELK_TRY(const Json* v, member(obj, key));
    return read_value(*v, out);
}

Status expect_object(const Json& v) {
    if (!v.is_object()) return wrong_type(v, "a map");
    return app::ok_status();
}

Status read_value(const Json& v, VariationAxis& out) {
    ZELK_CHECK(expect_object(v));
    ZELK_CHECK(read_field(v, "tag", out.tag));
    ZELK_CHECK(read_field(v, "minValue", out.min_value));
    ZELK_CHECK(read_field(v, "defaultValue", out.default_value));
    ZELK_CHECK(read_field(v, "maxValue", out.max_value));
    return read_field(v, "name", out.name);
}

Status read_value(const Json& v, NamedInstance& out) {
    ZELK_CHECK(expect_object(v));
    ZELK_CHECK(read_field(v, "name", out.name));
    return read_field(v, "coordinates", out.coordinates);
}

Status read_value(const Json& v, FeatureInfo& out) {
    ZELK_CHECK(expect_object(v));
    ZELK_CHECK(read_field(v, "tag", out.tag));
    ZELK_CHECK(read_field(v, "name", out.name));
    return read_field(v, "source", out.source);
}

Status read_value(const Json& v, OpenTypeFeatures& out) {
    ZELK_CHECK(expect_object(v));
    ZELK_CHECK(read_field(v, "ligatures", out.ligatures));
    ZELK_CHECK(read_field(v, "stylisticSets", out.stylistic_sets));
    ZELK_CHECK(read_field(v, "smallCaps", out.small_caps));
    ZELK_CHECK(read_field(v, "oldStyleFigures", out.old_style_figures));
    ZELK_CHECK(read_field(v, "contextualAlternates", out.contextual_alternates));
    ZELK_CHECK(read_field(v, "swashes", out.swashes));
    out.all_features.clear();
    if (v.contains("allFeatures")) return read_field(v, "allFeatures", out.all_features);
    return app::ok_status();
}

Status read_value(const Json& v, OutlineMetrics& out) {
    ZELK_CHECK(expect_object(v));
    ZELK_CHECK(read_field(v, "strokeContrast", out.stroke_contrast));
    ZELK_CHECK(read_field(v, "stemWidthEm", out.stem_width_em));
    ZELK_CHECK(read_field(v, "counterAreaEm", out.counter_area_em));
    ZELK_CHECK(read_field(v, "oWidthEm", out.o_width_em));
    ZELK_CHECK(read_field(v, "centroidX", out.centroid_x));
    ZELK_CHECK(read_field(v, "centroidY", out.centroid_y));
    ZELK_CHECK(read_field(v, "stddevX", out.stddev_x));
    ZELK_CHECK(read_field(v, "stddevY", out.stddev_y));
    return read_field(v, "covarianceXy", out.covariance_xy);
}

template <typename T>
Result<T> decode(std::string_view text) {
    ZELK_TRY(Json value, parse_strict(text));
    T out{};
    ZELK_CHECK(read_value(value, out));
    return out;
}

Json byte_list(const std::uint8_t* data, std::size_t size) {
    Json out = Json::array();
    auto& array = out.get_ref<Json::array_t&>();
    array.reserve(size);
    for (std::size_t i = 0; i < size; ++i) array.emplace_back(static_cast<std::uint64_t>(data[i]));
    return out;
}

}  // namespace

Json to_json(const VariationAxis& axis) {
    return ObjectWriter(5)
        .add("tag", text_json(axis.tag))
        .add("minValue", app::json_f32(axis.min_value))
        .add("defaultValue", app::json_f32(axis.default_value))
        .add("maxValue", app::json_f32(axis.max_value))
        .add("name", text_json(axis.name))
        .take();
}

Json to_json(const NamedInstance& instance) {
    Json coordinates = Json::array();
    for (const auto& [tag, value] : instance.coordinates)
        coordinates.push_back(Json::array({text_json(tag), app::json_f32(value)}));
    return ObjectWriter(2).add("name", text_json(instance.name)).add("coordinates", std::move(coordinates)).take();
}

Json to_json(const FeatureInfo& feature) {
    return ObjectWriter(3)
        .add("tag", text_json(feature.tag))
        .add("name", text_json(feature.name))
        .add("source", text_json(feature.source))
        .take();
}

Json to_json(const OpenTypeFeatures& features) {
    return ObjectWriter(7)
        .add("ligatures", features.ligatures)
        .add("stylisticSets", features.stylistic_sets)
        .add("smallCaps", features.small_caps)
        .add("oldStyleFigures", features.old_style_figures)
        .add("contextualAlternates", features.contextual_alternates)
        .add("swashes", features.swashes)
        .add("allFeatures", list_json(features.all_features))
        .take();
}

Json to_json(const OutlineMetrics& m) {
    return ObjectWriter(9)
        .add("strokeContrast", app::json_f32(m.stroke_contrast))
        .add("stemWidthEm", app::json_f32(m.stem_width_em))
        .add("counterAreaEm", app::json_f32(m.counter_area_em))
        .add("oWidthEm", app::json_f32(m.o_width_em))
        .add("centroidX", app::json_f32(m.centroid_x))
        .add("centroidY", app::json_f32(m.centroid_y))
        .add("stddevX", app::json_f32(m.stddev_x))
        .add("stddevY", app::json_f32(m.stddev_y))
        .add("covarianceXy", app::json_f32(m.covariance_xy))
        .take();
}

Json to_json(const std::vector<VariationAxis>& axes) { return list_json(axes); }
Json to_json(const std::vector<NamedInstance>& instances) { return list_json(instances); }

std::string encode_axes(const std::vector<VariationAxis>& axes) { return to_json(axes).dump(); }
std::string encode_instances(const std::vector<NamedInstance>& instances) { return to_json(instances).dump(); }
std::string encode_features(const OpenTypeFeatures& features) { return to_json(features).dump(); }
std::string encode_outline_metrics(const OutlineMetrics& metrics) { return to_json(metrics).dump(); }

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

Json font_to_json(const FontRecord& f) {
    Json scripts = Json::array();
    for (const auto& name : f.script_support) scripts.push_back(text_json(name));
    return ObjectWriter(38)
        .add("id", text_json(f.id))
        .add("path", text_json(f.path))
        .add("sha256", text_json(f.sha256))
        .add("familyName", text_json(f.family_name))
        .add("subfamilyName", text_json(f.subfamily_name))
        .add("fullName", text_json(f.full_name))
        .add("postscriptName", text_json(f.postscript_name))
        .add("vendorId", text_json(f.vendor_id))
        .add("manufacturer", text_json(f.manufacturer))
        .add("designer", text_json(f.designer))
        .add("license", text_json(f.license))
        .add("version", text_json(f.version))
        .add("licenseUrl", text_json(f.license_url))
        .add("licenseType", text_json(f.license_type))
        .add("origin", text_json(f.origin))
        .add("category", std::string(to_text(f.category)))
        .add("isSerif", f.is_serif)
        .add("isMono", f.is_mono)
        .add("isItalic", f.is_italic)
        .add("isVariable", f.is_variable)
        .add("panose", byte_list(f.panose.data(), f.panose.size()))
        .add("unitsPerEm", f.units_per_em)
        .add("weightClass", f.weight_class)
        .add("widthClass", f.width_class)
        .add("xHeightEm", app::json_f32(f.x_height_em))
        .add("capHeightEm", app::json_f32(f.cap_height_em))
        .add("ascenderEm", app::json_f32(f.ascender_em))
        .add("descenderEm", app::json_f32(f.descender_em))
        .add("format", std::string(to_text(f.format)))
        .add("scriptSupport", std::move(scripts))
        .add("unicodeBlocks", byte_list(f.unicode_blocks.data(), f.unicode_blocks.size()))
        .add("numGlyphs", f.num_glyphs)
        .add("fileSize", f.file_size)
        .add("axes", to_json(f.axes))
        .add("namedInstances", to_json(f.named_instances))
        .add("openTypeFeatures", to_json(f.open_type_features))
        .add("outlineMetrics", to_json(f.outline_metrics))
        .add("indexedAt", text_json(f.indexed_at))
        .take();
}

Json fonts_to_json(const std::vector<FontRecord>& fonts) {
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(fonts.size());
    for (const auto& font : fonts) out.push_back(font_to_json(font));
    return out;
}

}  // namespace zelk::db
