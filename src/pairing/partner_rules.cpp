#include "pairing/partner_rules.h"

#include <algorithm>

namespace zelk::pairing {

Anchors anchors_of(std::span<const db::FontRecord* const> fonts) {
    Anchors out;
    for (const auto* font : fonts) {
        out.font_ids.insert(font->id);
        if (auto key = normalize_family(font->family_name); !key.empty()) out.family_keys.insert(std::move(key));
        if (!font->sha256.empty()) out.file_hashes.insert(font->sha256);
        out.scripts.insert(font->script_support.begin(), font->script_support.end());
    }
    return out;
}

Anchors anchors_of(const db::FontRecord& font) {
    const db::FontRecord* one[] = {&font};
    return anchors_of(one);
}

bool may_offer(const Anchors& anchors, const db::FontRecord& candidate) {
    if (anchors.font_ids.contains(candidate.id) || anchors.file_hashes.contains(candidate.sha256)) return false;
    if (anchors.family_keys.contains(normalize_family(candidate.family_name))) return false;
    if (anchors.scripts.empty()) return true;
    return std::any_of(candidate.script_support.begin(), candidate.script_support.end(),
                       [&](const std::string& script) { return anchors.scripts.contains(script); });
}

}  // namespace zelk::pairing
