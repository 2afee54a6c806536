/*
 * Fixes the text AppError shows for its factories and the way ZELK_TRY hands an error up through
 * calls that return Result.
 */
#include "base/error.h"

#include <gtest/gtest.h>

namespace zelk::base {
namespace {

TEST(AppError, DisplayTexts) {
    struct Case {
        AppError error;
        const char* text;
    } cases[] = {
        {AppError::io("denied"), "io error: denied"},
        {AppError::database("no such table: x"), "database error: no such table: x"},
        {AppError::font_parse("bad magic"), "font parse error: bad magic"},
        {AppError::serialization("EOF"), "serialization error: EOF"},
        {AppError::font_not_found("abc"), "font not found: abc"},
        {AppError::message("just this"), "just this"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

TEST(AppError, IoFromSystemErrorCarriesTheSystemDescription) {
    // On Linux ENOENT is 2, which supplies the number in the text.
    auto e = AppError::io_errno(ENOENT);
    EXPECT_EQ(e.display(), "io error: No such file or directory (os error 2)");
}

Result<int> half(int v) {
    if (v % 2) return AppError::message("odd");
    return v / 2;
}

Result<int> quarter(int v) {
    // Declares h with the value of half(v), or returns its error from quarter at once.
    ZELK_TRY(int h, half(v));
    return half(h);
}

TEST(AppError, TryPropagatesTheFirstError) {
    EXPECT_EQ(quarter(8).value(), 2);
    // half(6) gives 3 and the second halving fails; with 3 the first one already does, and its
    // error comes out unchanged.
    EXPECT_EQ(quarter(6).error().display(), "odd");
    EXPECT_EQ(quarter(3).error().display(), "odd");
}

}  // namespace
}  // namespace zelk::base
