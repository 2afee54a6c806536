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

void resolve_paragraph(std::span<const char32_t> text, std::span<FriBidiCharType> types,
                       std::span<FriBidiLevel> levels, BaseDirection base) {
    auto len = static_cast<FriBidiStrIndex>(text.size());
    std::vector<FriBidiBracketType> brackets(text.size());
    fribidi_get_bracket_types(reinterpret_cast<const FriBidiChar*>(text.data()), len, types.data(),
                              brackets.data());
    FriBidiParType direction = par_type(base);
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &direction, levels.data()) == 0) {
        std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
        return;
    }
    restore_trailing_removed(types, levels, FRIBIDI_DIR_TO_LEVEL(direction));
}

}  // namespace

bool is_paragraph_separator(char32_t code_point) {
    return fribidi_get_bidi_type(code_point) == FRIBIDI_TYPE_BS;
}

std::vector<std::uint8_t> bidi_levels(std::span<const char32_t> text, BaseDirection base) {
    std::vector<FriBidiCharType> types(text.size());
    fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(text.data()),
                           static_cast<FriBidiStrIndex>(text.size()), types.data());
    for (auto& t : types) t = as_resolved_type(t);

    std::vector<FriBidiLevel> levels(text.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool last = i + 1 == text.size();
        if (types[i] != FRIBIDI_TYPE_BS && !last) continue;
        std::size_t n = i + 1 - start;
        resolve_paragraph(text.subspan(start, n), std::span(types).subspan(start, n),
                          std::span(levels).subspan(start, n), base);
        start = i + 1;
    }
    return {levels.begin(), levels.end()};
}

}  // namespace zelk::shaping
