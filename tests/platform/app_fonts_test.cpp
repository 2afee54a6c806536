#include "platform/app_fonts.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <fstream>

#include "support/font_env.h"
#include "support/tiny_font.h"

namespace zelk::platform {
namespace {

// Faces of `family` that this process's own fontconfig configuration knows.
int own_faces(const std::string& family) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    int n = set ? set->nfont : 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return n;
}

TEST(AppFonts, SeenByThisProcessOnlyAndRemovedAlone) {
    test::FontEnv env;
    auto one = env / "One.ttf";
    auto two = env / "Two.ttf";
    ASSERT_TRUE(test::make_tiny_font(one, "ZelkProcOne"));
    ASSERT_TRUE(test::make_tiny_font(two, "ZelkProcTwo"));

    ASSERT_TRUE(add_app_font("one", one).ok());
    ASSERT_TRUE(add_app_font("one#1", one).ok());
    ASSERT_TRUE(add_app_font("two", two).ok());
    EXPECT_EQ(own_faces("ZelkProcOne"), 1);  // the same file twice is loaded once
    EXPECT_EQ(own_faces("ZelkProcTwo"), 1);
    EXPECT_FALSE(test::fc_lists_family(env.vars(), "ZelkProcOne"));

    ASSERT_TRUE(remove_app_font("one", one).ok());
    EXPECT_EQ(own_faces("ZelkProcOne"), 1);
    ASSERT_TRUE(remove_app_font("one#1", one).ok());
    EXPECT_EQ(own_faces("ZelkProcOne"), 0);
    EXPECT_EQ(own_faces("ZelkProcTwo"), 1);
    ASSERT_TRUE(remove_app_font("two", two).ok());
    EXPECT_EQ(own_faces("ZelkProcTwo"), 0);
}

TEST(AppFonts, RefusesNonFontsAndUnknownRemovals) {
    test::FontEnv env;
    auto junk = env / "junk.ttf";
    { std::ofstream(junk) << "nope"; }
    EXPECT_FALSE(add_app_font("j", junk).ok());
    EXPECT_FALSE(add_app_font("j", env / "missing.ttf").ok());
    EXPECT_FALSE(add_app_font("j", env.root()).ok());
    EXPECT_FALSE(remove_app_font("j", junk).ok());
}

}  // namespace
}  // namespace zelk::platform
