/*
 * Checks two ways of writing a UTC time as RFC 3339 text: a fixed-width one ending in Z with six
 * fraction digits, and one ending in +00:00 whose fraction is as long as the time needs. The first
 * is made so that comparing texts compares times.
 */
#include "db/timestamp.h"

#include <gtest/gtest.h>

namespace zelk::db {
namespace {

TEST(Timestamp, FixedWidthWithMicroseconds) {
    using namespace std::chrono;
    struct Case {
        sys_time<microseconds> when;
        const char* text;
    };
    // Zero microseconds are still written out, and 7us becomes .000007, so the width doesn't
    // change.
    const Case cases[] = {
        {sys_days{2026y / 1 / 2} + 3h + 4min + 5s + 123456us, "2026-01-02T03:04:05.123456Z"},
        {sys_days{2026y / 12 / 31} + 23h + 59min + 59s + 999999us, "2026-12-31T23:59:59.999999Z"},
        {sys_days{1970y / 1 / 1}, "1970-01-01T00:00:00.000000Z"},
        {sys_days{2024y / 2 / 29} + 7us, "2024-02-29T00:00:00.000007Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_rfc3339(c.when), c.text);
}

TEST(Timestamp, OffsetFormShortestExactFraction) {
    using namespace std::chrono;
    struct Case {
        sys_time<nanoseconds> when;
        const char* text;
    };
    const auto t = sys_days{2026y / 5 / 4} + 9h + 30min + 12s;
    // The fraction grows in groups of three digits: none, 3, 6 or 9. So 100ms gives .100 and not
    // .1, and 123456700ns needs all nine.
    const Case cases[] = {
        {t, "2026-05-04T09:30:12+00:00"},
        {t + 123ms, "2026-05-04T09:30:12.123+00:00"},
        {t + 100ms, "2026-05-04T09:30:12.100+00:00"},
        {t + 123456us, "2026-05-04T09:30:12.123456+00:00"},
        {t + 123456700ns, "2026-05-04T09:30:12.123456700+00:00"},
        {t + 1ns, "2026-05-04T09:30:12.000000001+00:00"},
        {sys_days{1970y / 1 / 1}, "1970-01-01T00:00:00+00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_rfc3339_offset(c.when), c.text);
    EXPECT_TRUE(now_rfc3339_offset().ends_with("+00:00"));
}

TEST(Timestamp, NowHasTheFixedShapeAndTextOrderIsTimeOrder) {
    auto a = now_rfc3339();
    auto b = now_rfc3339();
    // 10 for the date, T, 8 for the time, a dot, 6 digits and Z make 27.
    ASSERT_EQ(a.size(), 27u);
    EXPECT_EQ(a[10], 'T');
    EXPECT_EQ(a.back(), 'Z');
    // Equality is allowed because both calls can fall within the same microsecond.
    EXPECT_LE(a, b);
}

}  // namespace
}  // namespace zelk::db
