#pragma once
// One font face as the catalog knows it. Field order is fixed: it is the column order of every
// full-row read and write and the key order of the front-end JSON object.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelk::db {

enum class FontCategory { Serif, SansSerif, Display, Handwriting, Monospace };
enum class FontFormat { Ttf, Otf, Woff, Woff2, Ttc, Dfont, Other };

std::string_view to_text(FontCategory c);
std::string_view to_text(FontFormat f);
// Never fail: unknown texts give sans-serif and ttf.
FontCategory category_from_text(std::string_view text);
FontFormat format_from_text(std::string_view text);

struct VariationAxis {
    std::string tag;
    float min_value = 0;
    float default_value = 0;
    float max_value = 0;
    std::string name;
    bool operator==(const VariationAxis&) const = default;
};

struct NamedInstance {
    std::string name;
    std::vector<std::pair<std::string, float>> coordinates;
    bool operator==(const NamedInstance&) const = default;
};

struct FeatureInfo {
    std::string tag;
    std::string name;
    std::string source;  // "GSUB" or "GPOS"
    bool operator==(const FeatureInfo&) const = default;
};

struct OpenTypeFeatures {
    bool ligatures = false;
    std::vector<std::uint32_t> stylistic_sets;
    bool small_caps = false;
    bool old_style_figures = false;
    bool contextual_alternates = false;
    bool swashes = false;
    std::vector<FeatureInfo> all_features;
    bool operator==(const OpenTypeFeatures&) const = default;
};

struct OutlineMetrics {
    float stroke_contrast = 0;
    float stem_width_em = 0;
    float counter_area_em = 0;
    float o_width_em = 0;
    float centroid_x = 0;
    float centroid_y = 0;
    float stddev_x = 0;
    float stddev_y = 0;
    float covariance_xy = 0;
    bool operator==(const OutlineMetrics&) const = default;
};

struct FontRecord {
    std::string id;
    std::string path;
    std::string sha256;
    std::string family_name;
    std::string subfamily_name;
    std::string full_name;
    std::string postscript_name;
    std::string vendor_id;
    std::string manufacturer;
    std::string designer;
    std::string license;
    std::string version;
    std::string license_url;   // empty: none
    std::string license_type;  // empty: none
    std::string origin;        // empty: none
    FontCategory category = FontCategory::SansSerif;
    bool is_serif = false;
    bool is_mono = false;
    bool is_italic = false;
    bool is_variable = false;
    std::array<std::uint8_t, 10> panose{};
    std::uint16_t units_per_em = 0;
    std::uint16_t weight_class = 0;
    std::uint16_t width_class = 0;
    float x_height_em = 0;
    float cap_height_em = 0;
    float ascender_em = 0;
    float descender_em = 0;
    FontFormat format = FontFormat::Ttf;
    std::vector<std::string> script_support;
    std::vector<std::uint8_t> unicode_blocks;
    std::uint32_t num_glyphs = 0;
    std::uint64_t file_size = 0;
    std::vector<VariationAxis> axes;
    std::vector<NamedInstance> named_instances;
    OpenTypeFeatures open_type_features;
    OutlineMetrics outline_metrics;
    std::string indexed_at;
    bool operator==(const FontRecord&) const = default;
};

// The digest text alone for face 0, else digest, "#" and the decimal face index.
std::string font_id(std::string_view sha256_hex, std::uint32_t face_index);
// The face index a font id names: the whole text after the first "#" as an unsigned decimal with
// an optional "+"; 0 when there is no "#" or that text is anything else (empty, signed "-",
// another "#", too large).
std::uint64_t face_index_of(std::string_view font_id);

}  // namespace zelk::db
