#include "base/search_fold.h"

#include <gtest/gtest.h>

namespace zelk::base {
namespace {

// Which query matches which name lives in tests/fixtures/font_search_cases.json, shared with the
// front end; here only what folding itself gives.
TEST(SearchFold, Folds) {
    struct Case {
        const char* text;
        const char* folded;
    };
    const Case cases[] = {
        {"", ""},
        {"Inter-Bold 700", "inter-bold 700"},
        {"Caf\xC3\xA9", "cafe"},                      // é
        {"Cafe\xCC\x81", "cafe"},                     // e and a combining acute
        {"Stra\xC3\x9F" "e", "strasse"},              // ß
        {"\xE1\xBA\x9E", "ss"},                       // capital ß
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83"},  // ΟΔΟΣ: no final sigma
        {"\xEF\xAC\x81ne", "fine"},                   // the fi ligature
        {"\xEF\xBD\x89\xEF\xBD\x8E", "in"},           // full-width
        {"\xC4\xB0stanbul", "istanbul"},              // İ
        {"\xC3\x98l", "\xC3\xB8l"},                   // Ø has no mark to drop
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},           // invalid byte
    };
    for (const auto& c : cases) EXPECT_EQ(fold_for_search(c.text), c.folded) << c.text;
}

}  // namespace
}  // namespace zelk::base
