/*
 * Reduces text to a form in which case, accents and compatibility variants no longer differ. Pure
 * ASCII takes a short path, since lower-casing is all it needs. Other text is decomposed, case
 * mapped, decomposed again and then stripped of nonspacing marks, so é becomes e plus U+0301 and
 * ends as e.
 */
#include "base/search_fold.h"

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "base/text_case.h"

namespace zelk::base {

namespace {

constexpr UChar kFinalSigma = 0x03C2;
constexpr UChar kSigma = 0x03C3;

icu::UnicodeString decomposed(const icu::Normalizer2& nfkd, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString out = nfkd.normalize(text, status);
    // If normalization fails, folding goes on with the text unchanged.
    return U_SUCCESS(status) ? out : text;
}

}  // namespace

std::string fold_for_search(std::string_view text) {
    bool ascii = true;
    for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return ascii_lower(text);

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
    auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    if (U_SUCCESS(status)) u = decomposed(*nfkd, u);
    // ß stays ß, becomes SS, then ss; lower-casing alone would leave it apart from "ss".
    u.toLower(icu::Locale::getRoot());
    u.toUpper(icu::Locale::getRoot());
    u.toLower(icu::Locale::getRoot());
    // Case mapping may compose or add marks again (İ lowers to i and a dot above).
    if (U_SUCCESS(status)) u = decomposed(*nfkd, u);

    icu::UnicodeString kept;
    for (int32_t i = 0; i < u.length();) {
        UChar32 c = u.char32At(i);
        // Characters beyond U+FFFF take two UTF-16 units.
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        kept.append(c == kFinalSigma ? static_cast<UChar32>(kSigma) : c);
    }
    std::string out;
    kept.toUTF8String(out);
    return out;
}

}  // namespace zelk::base
