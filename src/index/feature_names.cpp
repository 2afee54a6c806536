#include "index/feature_names.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/utf8.h"
#include "index/text_decode.h"

namespace zelk::index {

namespace {

constexpr std::pair<std::string_view, std::string_view> kNames[] = {
    {"aalt", "Access All Alternates"},
    {"abvf", "Above-Base Forms"},
    {"abvm", "Above-Base Mark Positioning"},
    {"abvs", "Above-Base Substitutions"},
    {"afrc", "Alternative Fractions"},
    {"akhn", "Akhand"},
    {"blwf", "Below-Base Forms"},
    {"blwm", "Below-Base Mark Positioning"},
    {"blws", "Below-Base Substitutions"},
    {"c2pc", "Capitals to Petite Capitals"},
    {"c2sc", "Capitals to Small Capitals"},
    {"calt", "Contextual Alternates"},
    {"case", "Case-Sensitive Forms"},
    {"ccmp", "Glyph Composition / Decomposition"},
    {"cfar", "Conjunct Form After Ro"},
    {"cjct", "Conjuncts"},
    {"clig", "Contextual Ligatures"},
    {"cpct", "Centered CJK Punctuation"},
    {"cswh", "Contextual Swash"},
    {"curs", "Cursive Positioning"},
    {"cv01", "Character Variant 1"},
    {"cv02", "Character Variant 2"},
    {"cv03", "Character Variant 3"},
    {"cv04", "Character Variant 4"},
    {"cv05", "Character Variant 5"},
    {"cv06", "Character Variant 6"},
    {"cv07", "Character Variant 7"},
    {"cv08", "Character Variant 8"},
    {"cv09", "Character Variant 9"},
    {"cv10", "Character Variant 10"},
    {"dist", "Distances"},
    {"dlig", "Discretionary Ligatures"},
    {"dlng", "Default Language System"},
    {"dnom", "Denominators"},
    {"dpng", "Default Property: Generic"},
    {"expt", "Expert Forms"},
    {"falt", "Final Glyph on Line Alternates"},
    {"fin2", "Terminal Forms #2"},
    {"fin3", "Terminal Forms #3"},
    {"fina", "Terminal Forms"},
    {"frac", "Fractions"},
    {"frtr", "Conjuncts (Reph ordering)"},
    {"half", "Half Forms"},
    {"haln", "Halant Forms"},
    {"init", "Initial Forms"},
    {"isol", "Isolated Forms"},
    {"jalt", "Justification Alternates"},
    {"kern", "Kerning"},
    {"lfbd", "Left Bounds"},
    {"liga", "Standard Ligatures"},
    {"ljmo", "Leading Jamo Forms"},
    {"lnum", "Lining Figures"},
    {"locl", "Localized Forms"},
    {"ltra", "Left-to-right alternates"},
    {"ltrm", "Left-to-right mirrored forms"},
    {"mark", "Mark Positioning"},
    {"med2", "Medial Forms #2"},
    {"medi", "Medial Forms"},
    {"mgrk", "Mathematical Greek"},
    {"mkmk", "Mark to Mark Positioning"},
    {"mlig", "Mathematical Greek"},
    {"mset", "Mark Positioning via Substitution"},
    {"nukt", "Nukta Forms"},
    {"numr", "Numerators"},
    {"ordn", "Ordinals"},
    {"pcap", "Petite Capitals"},
    {"pnum", "Proportional Figures"},
    {"pref", "Pre-Base Forms"},
    {"pres", "Pre-Base Substitutions"},
    {"pstf", "Post-Base Forms"},
    {"psts", "Post-Base Substitutions"},
    {"pwid", "Proportional Widths"},
    {"qwid", "Quarter Widths"},
    {"rand", "Randomize"},
    {"rclt", "Required Contextual Alternates"},
    {"rkrf", "Rakar Forms"},
    {"rlig", "Required Ligatures"},
    {"rphf", "Reph Forms"},
    {"rtbd", "Right Bounds"},
    {"rtla", "Right-to-left alternates"},
    {"rtlm", "Right-to-left mirrored forms"},
    {"ruby", "Ruby Notation Forms"},
    {"salt", "Stylistic Alternates"},
    {"sinf", "Scientific Inferiors"},
    {"size", "Optical Size"},
    {"smcp", "Small Capitals"},
    {"smpl", "Simplified Forms"},
    {"ss01", "Stylistic Set 1"},
    {"ss02", "Stylistic Set 2"},
    {"ss03", "Stylistic Set 3"},
    {"ss04", "Stylistic Set 4"},
    {"ss05", "Stylistic Set 5"},
    {"ss06", "Stylistic Set 6"},
    {"ss07", "Stylistic Set 7"},
    {"ss08", "Stylistic Set 8"},
    {"ss09", "Stylistic Set 9"},
    {"ss10", "Stylistic Set 10"},
    {"ss11", "Stylistic Set 11"},
    {"ss12", "Stylistic Set 12"},
    {"ss13", "Stylistic Set 13"},
    {"ss14", "Stylistic Set 14"},
    {"ss15", "Stylistic Set 15"},
    {"ss16", "Stylistic Set 16"},
    {"ss17", "Stylistic Set 17"},
    {"ss18", "Stylistic Set 18"},
    {"ss19", "Stylistic Set 19"},
    {"ss20", "Stylistic Set 20"},
    {"subs", "Subscript"},
    {"sups", "Superscript"},
    {"swsh", "Swash"},
    {"titl", "Titling"},
    {"tjmo", "Trailing Jamo Forms"},
    {"tnam", "Traditional Name Forms"},
    {"tnum", "Tabular Figures"},
    {"trad", "Traditional Forms"},
    {"twid", "Third Widths"},
    {"unic", "Unicase"},
    {"valt", "Alternate Vertical Metrics"},
    {"vatu", "Vattu Variants"},
    {"vert", "Vertical Writing"},
    {"vjmo", "Vowel Jamo Forms"},
    {"vkna", "Vertical Kana Alternates"},
    {"vkrn", "Vertical Kerning"},
    {"vpal", "Proportional Alternate Vertical Metrics"},
    {"vrt2", "Vertical Alternates and Rotation"},
    {"vrtr", "Vertical Alternates for Rotation"},
    {"zero", "Slashed Zero"},
};
static_assert(std::size(kNames) == 127);
static_assert(std::is_sorted(std::begin(kNames), std::end(kNames)), "lookup needs tag order");

std::uint32_t tag_number(const FeatureEntry& e) {
    return (std::uint32_t{e.tag[0]} << 24) | (std::uint32_t{e.tag[1]} << 16) | (std::uint32_t{e.tag[2]} << 8) |
           std::uint32_t{e.tag[3]};
}

}  // namespace

std::vector<FeatureEntry> sort_feature_entries(std::vector<FeatureEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const FeatureEntry& a, const FeatureEntry& b) {
        auto ta = tag_number(a), tb = tag_number(b);
        if (ta != tb) return ta < tb;
        return a.table < b.table;
    });
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::string_view feature_display_name(std::string_view tag) {
    auto it = std::lower_bound(std::begin(kNames), std::end(kNames), tag,
                               [](const auto& row, std::string_view t) { return row.first < t; });
    if (it != std::end(kNames) && it->first == tag) return it->second;
    return "Unknown feature";
}

std::vector<db::FeatureInfo> feature_infos(std::span<const FeatureEntry> entries) {
    std::vector<db::FeatureInfo> infos;
    infos.reserve(entries.size());
    for (const auto& e : entries) {
        std::string_view raw(reinterpret_cast<const char*>(e.tag.data()), e.tag.size());
        if (!base::is_valid_utf8(raw)) continue;
        while (!raw.empty() && raw.back() == '\0') raw.remove_suffix(1);
        if (raw.empty()) continue;
        infos.push_back({std::string(raw), std::string(feature_display_name(raw)), std::string(e.table)});
    }
    return infos;
}

}  // namespace zelk::index
