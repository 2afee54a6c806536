/*
 * Turns raw four-byte layout tags into a canonical list and into display records.
 * sort_feature_entries puts entries into one fixed order and removes duplicates; feature_infos
 * keeps whatever order it is given and does neither, so a caller wanting both sorts first. For
 * each tag that reads as text, feature_infos asks feature_display_name for a name, which searches
 * the fixed table, then the generated numbered families, then falls back to a generic text. The
 * lookup returns views into storage that is never modified after it is built, and feature_infos
 * copies them into the records.
 */
#include "index/feature_names.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "base/utf8.h"
#include "index/text_decode.h"

namespace zelk::index {

namespace {

// Rows must ascend by tag bytes because feature_display_name searches them by halving. Digits sort
// before letters, so "c2pc" precedes "calt" and "fin2" precedes "fina".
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
    {"cpsp", "Capital Spacing"},
    {"cswh", "Contextual Swash"},
    {"curs", "Cursive Positioning"},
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
    {"fwid", "Full Widths"},
    {"half", "Half Forms"},
    {"haln", "Halant Forms"},
    {"hwid", "Half Widths"},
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
    {"onum", "Oldstyle Figures"},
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
// The row count is pinned, so adding or removing a row has to change this number too.
static_assert(std::size(kNames) == 101);
// Pairs compare by tag first and name second, so this check covers the order that lower_bound
// relies on.
static_assert(std::is_sorted(std::begin(kNames), std::end(kNames)), "lookup needs tag order");

// Numbered features: a prefix and two decimal digits from 01 up to the last number, named
// with the number without its leading zero.
struct NumberedFeature {
    std::string_view prefix;
    // Number n sits at index n - 1, and the vector's size doubles as the highest valid number.
    std::vector<std::string> names;  // of 1, 2, ...
};

// `last` is inclusive, and `name` must bring its own trailing space: "Stylistic Set " with 7
// becomes "Stylistic Set 7".
NumberedFeature numbered(std::string_view prefix, std::string_view name, int last) {
    NumberedFeature f{prefix, {}};
    for (int n = 1; n <= last; ++n) f.names.push_back(std::string(name) + std::to_string(n));
    return f;
}

// Built once: callers keep views of the names.
const std::array<NumberedFeature, 2>& numbered_features() {
    // The first call builds the lists, and the language makes that initialisation safe across
    // threads. The vectors must not change afterwards: a reallocation would move the strings and
    // leave earlier views dangling.
    static const std::array<NumberedFeature, 2> features = {numbered("cv", "Character Variant ", 99),
                                                            numbered("ss", "Stylistic Set ", 20)};
    return features;
}

std::optional<std::string_view> numbered_name(std::string_view tag) {
    // The length test comes first, so reading positions 2 and 3 stays in range. It also turns away
    // tags that became shorter when their NULs were trimmed.
    if (tag.size() != 4 || tag[2] < '0' || tag[2] > '9' || tag[3] < '0' || tag[3] > '9') return std::nullopt;
    // "ss07" gives 0 * 10 + 7 = 7, which selects names[6].
    const std::size_t n = static_cast<std::size_t>((tag[2] - '0') * 10 + (tag[3] - '0'));
    for (const auto& f : numbered_features()) {
        // The lower bound keeps "ss00" from indexing at n - 1 below zero, and the upper one sends
        // "ss21" to nullopt because that family ends at 20.
        if (tag.starts_with(f.prefix) && n >= 1 && n <= f.names.size()) return std::string_view(f.names[n - 1]);
    }
    return std::nullopt;
}

std::uint32_t tag_number(const FeatureEntry& e) {
    // The first byte lands in the highest position, so comparing the numbers equals comparing the
    // tags byte by byte. "kern" becomes 0x6B65726E. Each byte is widened before shifting to keep
    // the arithmetic unsigned.
    return (std::uint32_t{e.tag[0]} << 24) | (std::uint32_t{e.tag[1]} << 16) | (std::uint32_t{e.tag[2]} << 8) |
           std::uint32_t{e.tag[3]};
}

}  // namespace

std::vector<FeatureEntry> sort_feature_entries(std::vector<FeatureEntry> entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const FeatureEntry& a, const FeatureEntry& b) {
        auto ta = tag_number(a), tb = tag_number(b);
        if (ta != tb) return ta < tb;
        // A tag found in both tables puts its "GPOS" entry before its "GSUB" entry.
        return a.table < b.table;
    });
    // unique only drops neighbours, so it must follow the sort. The sort covers both fields that
    // equality compares, which brings all duplicates together; the same tag in two tables stays as
    // two entries.
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::string_view feature_display_name(std::string_view tag) {
    auto it = std::lower_bound(std::begin(kNames), std::end(kNames), tag,
                               [](const auto& row, std::string_view t) { return row.first < t; });
    // lower_bound returns the first row not less than the tag, which may be a different tag or the
    // end, so both are ruled out before the name is used.
    if (it != std::end(kNames) && it->first == tag) return it->second;
    return numbered_name(tag).value_or("Unknown feature");
}

std::vector<db::FeatureInfo> feature_infos(std::span<const FeatureEntry> entries) {
    std::vector<db::FeatureInfo> infos;
    infos.reserve(entries.size());
    for (const auto& e : entries) {
        // The view borrows the entry's own bytes, which is fine because `e` refers into the
        // caller's span and not to a copy.
        std::string_view raw(reinterpret_cast<const char*>(e.tag.data()), e.tag.size());
        // All four bytes are checked before any trimming, so a tag containing 0xFF yields no
        // record at all.
        if (!base::is_valid_utf8(raw)) continue;
        while (!raw.empty() && raw.back() == '\0') raw.remove_suffix(1);
        // A tag of four NULs ends up here. Only trailing NULs are removed, so a tag padded with
        // spaces keeps them.
        if (raw.empty()) continue;
        infos.push_back({std::string(raw), std::string(feature_display_name(raw)), std::string(e.table)});
    }
    return infos;
}

}  // namespace zelk::index
