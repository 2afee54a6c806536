/*
 * Sorts a licence into a fixed set of types by searching its text and URL, joined and lowercased,
 * for known phrases. The tests run in order and the first match wins, so moving one can change the
 * result for texts that mention several licences.
 */
#include "index/license_classifier.h"

#include <initializer_list>

#include "base/text_case.h"

namespace zelk::index {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> needles) {
    for (auto n : needles) {
        if (text.find(n) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> classify_license(std::string_view license, std::optional<std::string_view> url) {
    std::string_view trimmed = base::trim_unicode_white_space(license);
    std::string_view url_text = url ? *url : std::string_view{};
    // Only the licence text is trimmed, so a URL of blanks still counts as present and leads to
    // "unknown" rather than nullopt.
    if (url_text.empty() && trimmed.empty()) return std::nullopt;
    std::string t;
    t.reserve(trimmed.size() + 1 + url_text.size());
    t.append(trimmed).append(" ").append(url_text);
    // Needles must be written in lower case, as the text is lowered once here and find() is
    // case-sensitive.
    t = base::ascii_lower(t);
    std::string_view text = t;

    if (contains_any(text, {"open font license", "ofl", "sil open"})) return "ofl";
    if ((contains_any(text, {"itf"}) && contains_any(text, {"free license", "ffl"})) ||
        (contains_any(text, {"fontshare"}) && contains_any(text, {"free"}))) {
        return "itf-ffl";
    }
    if (contains_any(text, {"apache"})) return "apache";
    if (contains_any(text, {"mit license", "(mit)"}) || (text.size() >= 4 && text.ends_with(" mit"))) return "mit";
    if (contains_any(text, {"cc0", "public domain", "creative commons zero"})) return "cc0";
    if (contains_any(text, {"cc-by", "creative commons attribution"}) ||
        (contains_any(text, {"creativecommons.org"}) && contains_any(text, {"/by"}))) {
        return "cc-by";
    }
    // Tested last because open licences often carry such wording too: "All rights reserved" beside
    // "Apache" gives "apache".
    if (contains_any(text, {"commercial", "proprietary", "all rights reserved"})) return "commercial";
    return "unknown";
}

}  // namespace zelk::index
