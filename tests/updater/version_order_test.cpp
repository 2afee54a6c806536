/*
 * Checks parse_version and compare_versions together: one table fixes how pairs of versions are
 * ordered, and a list holds texts that must not parse at all.
 */
#include "updater/version_order.h"

#include <gtest/gtest.h>

namespace zelk::updater {
namespace {

// Reduces the comparison to -1, 0 or 1, so only its sign matters. A text that does not parse gives
// 99, which matches no expected order.
int order(const char* a, const char* b) {
    auto va = parse_version(a), vb = parse_version(b);
    if (!va || !vb) return 99;
    int c = compare_versions(*va, *vb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Numeric parts compare as numbers, so beta.2 comes before beta.11, while rc sorts after RC by
// ASCII order. Build metadata is ignored.
TEST(VersionOrder, FollowsSemanticVersionPrecedence) {
    struct {
        const char* a;
        const char* b;
        int order;
    } const cases[] = {
        {"1.1.0", "1.1.0", 0},
        {"1.2.0", "1.1.0", 1},
        {"1.1.1", "1.1.0", 1},
        {"1.10.0", "1.9.0", 1},
        {"2.0.0", "1.99.99", 1},
        {"1.0.9", "1.1.0", -1},
        {"1.2.0-rc.1", "1.2.0", -1},
        {"1.2.0-rc.1", "1.1.0", 1},
        {"1.1.0-rc.1", "1.1.0", -1},
        {"1.2.0-alpha", "1.2.0-alpha.1", -1},
        {"1.2.0-alpha.1", "1.2.0-alpha.beta", -1},
        {"1.2.0-beta.2", "1.2.0-beta.11", -1},
        {"1.2.0-beta", "1.2.0-alpha", 1},
        {"1.2.0-rc.1", "1.2.0-RC.1", 1},
        {"1.1.0+build.5", "1.1.0", 0},
        {"18446744073709551615.0.0", "1.0.0", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(order(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST(VersionOrder, RefusesWhatIsNotASemanticVersion) {
    // The last text is 2 to the power of 64, one more than the largest major number accepted in
    // the table above.
    for (const char* text : {"", "1.2", "1.2.3.4", "v1.2.0", "01.2.0", "1.02.0", "1.2.0-", "1.2.0-01", "1.2.0+",
                             "1.2.x", "1.2.0-a..b", "1.2.0-a_b", " 1.2.0", "1.2.-0", "18446744073709551616.0.0"})
        EXPECT_FALSE(parse_version(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace zelk::updater
