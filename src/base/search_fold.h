#pragma once
// Text as searches compare it: compatibility forms decomposed (the "fi" ligature is f and i),
// case folded by lower-, upper- then lower-casing with ICU's root rules (ß and ẞ match "ss",
// final sigma matches sigma), and nonspacing marks dropped, so "cafe" finds "Café". The front end folds
// with the very same steps, so both sides agree on what a search finds.
#include <string>
#include <string_view>

namespace zelk::base {

// Invalid UTF-8 sequences become U+FFFD first.
std::string fold_for_search(std::string_view text);

}  // namespace zelk::base
