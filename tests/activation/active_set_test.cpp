/*
 * Tests how active font ids are merged into one list without repeats, and how a font's label is
 * put together and written as JSON.
 */
#include "activation/active_set.h"

#include <gtest/gtest.h>

namespace zelk::activation {
namespace {

TEST(ActiveSet, RegistryFirstThenNewRowIdsOnce) {
    auto row = [](const char* id) { return db::ActivationRow{id, "temporary", "t"}; };
    struct Case {
        std::vector<std::string> registry;
        std::vector<db::ActivationRow> rows;
        std::vector<std::string> set;
    };
    // Registry order is kept and rows add only unseen ids, so "a" and "b" are not repeated in the
    // fourth case; ids differing in case stay apart.
    const Case cases[] = {
        {{}, {}, {}},
        {{"b", "a"}, {}, {"b", "a"}},
        {{}, {row("x"), row("y")}, {"x", "y"}},
        {{"b", "a"}, {row("a"), row("c"), row("b"), row("d")}, {"b", "a", "c", "d"}},
        {{"A"}, {row("a")}, {"A", "a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(merge_active_set(c.registry, c.rows), c.set);
}

TEST(ActiveSet, LabelIsFamilyAndStyle) {
    db::FontRecord f;
    f.family_name = "Inter";
    f.subfamily_name = "Bold Italic";
    EXPECT_EQ(display_label(f), "Inter \u00B7 Bold Italic");
    // An empty style drops the separator too.
    f.subfamily_name = "";
    EXPECT_EQ(display_label(f), "Inter");
    f.family_name = "";
    EXPECT_EQ(display_label(f), "");
    EXPECT_EQ(to_json(ActiveFontDetail{"i", "L"}).dump(), R"({"id":"i","label":"L"})");
}

}  // namespace
}  // namespace zelk::activation
