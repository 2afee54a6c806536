#include "shaping/bidi_levels.h"

#include <fribidi.h>

#include <algorithm>

namespace zelk::shaping {

namespace {

// The level resolver resets separators and whitespace by the line rule; handing it S and WS as
// ON keeps them out of that reset and changes nothing else, since all three are neutrals.
FriBidiCharType as_resolved_type(FriBidiCharType type) {
    return (type == FRIBIDI_TYPE_WS || type == FRIBIDI_TYPE_SS) ? FRIBIDI_TYPE_ON : type;
}

bool is_removed_by_x9(FriBidiCharType type) { return FRIBIDI_IS_EXPLICIT_OR_BN(type); }

// The resolver still resets the trailing removed, isolate and separator characters of the
// paragraph to its base level; removed ones go back to the level of the character before them.
void restore_trailing_removed(std::span<const FriBidiCharType> types, std::span<FriBidiLevel> levels,
                              FriBidiLevel base) {
    std::size_t start = types.size();
    while (start > 0) {
        auto t = types[start - 1];
        if (!(is_removed_by_x9(t) || FRIBIDI_IS_ISOLATE(t) || t == FRIBIDI_TYPE_BS)) break;
        --start;
    }
    for (std::size_t i = start; i < types.size(); ++i) {
        if (is_removed_by_x9(types[i])) levels[i] = i == 0 ? base : levels[i - 1];
    }
}

FriBidiParType par_type(BaseDirection base) {
    switch (base) {
        case BaseDirection::LeftToRight: return FRIBIDI_PAR_LTR;
        case BaseDirection::RightToLeft: return FRIBIDI_PAR_RTL;
        case BaseDirection::FirstStrong: break;
    }
    return FRIBIDI_PAR_ON;
}

bool is_strong(FriBidiCharType type) {
    return type == FRIBIDI_TYPE_LTR || type == FRIBIDI_TYPE_RTL || type == FRIBIDI_TYPE_AL;
}

// The resolver allocates per stretch of one class, so words and the spaces between them cost
// it dearly. A mark right after a strong character takes that character's class (rule W1), and
// neutrals that are not brackets between two strong characters of one class resolve to it
// (rule N1): giving them those classes up front leaves every level as it was.
void merge_settled_neutrals(std::span<FriBidiCharType> types, std::span<const FriBidiBracketType> brackets) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t last_strong = kNone;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i] == FRIBIDI_TYPE_NSM && i > 0 && is_strong(types[i - 1])) types[i] = types[i - 1];
        const FriBidiCharType t = types[i];
        if (is_strong(t)) {
            if (last_strong != kNone && types[last_strong] == t) {
                std::fill(types.begin() + static_cast<std::ptrdiff_t>(last_strong) + 1,
                          types.begin() + static_cast<std::ptrdiff_t>(i), t);
            }
            last_strong = i;
        } else if (t != FRIBIDI_TYPE_ON || brackets[i] != FRIBIDI_NO_BRACKET) {
            last_strong = kNone;
        }
    }
}

// Text without these sits at level 0 throughout unless the caller asks for a right-to-left base.
bool may_raise_level(FriBidiCharType t) {
    return t == FRIBIDI_TYPE_RTL || t == FRIBIDI_TYPE_AL || t == FRIBIDI_TYPE_AN || FRIBIDI_IS_EXPLICIT(t) ||
           FRIBIDI_IS_ISOLATE(t);
}

void resolve_paragraph(std::span<const FriBidiCharType> types, std::span<const FriBidiBracketType> brackets,
                       std::span<FriBidiLevel> levels, BaseDirection base) {
    FriBidiParType direction = par_type(base);
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), static_cast<FriBidiStrIndex>(types.size()),
                                            &direction, levels.data()) == 0) {
        std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
        return;
    }
    restore_trailing_removed(types, levels, FRIBIDI_DIR_TO_LEVEL(direction));
}

}  // namespace

BidiParagraphs bidi_paragraphs(std::span<const char32_t> text, BaseDirection base) {
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    const auto len = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiCharType> types(text.size());
    fribidi_get_bidi_types(chars, len, types.data());
    BidiParagraphs out{std::vector<std::uint8_t>(text.size(), 0), {}};
    bool any_raise = base == BaseDirection::RightToLeft;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const FriBidiCharType t = types[i];
        if (t == FRIBIDI_TYPE_BS || i + 1 == types.size()) out.ends.push_back(i + 1);
        any_raise |= may_raise_level(t);
        types[i] = as_resolved_type(t);
    }
    if (!any_raise) return out;
    std::vector<FriBidiBracketType> brackets(text.size());
    fribidi_get_bracket_types(chars, len, types.data(), brackets.data());
    merge_settled_neutrals(types, brackets);

    // One byte per level either way; the resolver writes them in place.
    std::span<FriBidiLevel> levels(reinterpret_cast<FriBidiLevel*>(out.levels.data()), out.levels.size());
    const std::span<const FriBidiCharType> all_types(types);
    const std::span<const FriBidiBracketType> all_brackets(brackets);
    std::size_t start = 0;
    for (const std::size_t end : out.ends) {
        const std::size_t n = end - start;
        resolve_paragraph(all_types.subspan(start, n), all_brackets.subspan(start, n), levels.subspan(start, n), base);
        start = end;
    }
    return out;
}

}  // namespace zelk::shaping
