/*
 * Each test installs generated fonts, enters them in a registry, calls
 * deactivate_on_close_requested() and then looks at the registry and at the families still listed.
 * The registry must come out empty whatever happened to the single fonts: a permanent one stays
 * installed, and one failed unload does not hold up the rest.
 */
#include "activation/close.h"

#include <gtest/gtest.h>

#include <fstream>

#include "activation/registry.h"
#include "platform/app_fonts.h"
#include "platform/linked_fonts.h"
#include "platform/registration_store.h"
#include "support/font_env.h"
#include "support/tiny_font.h"

namespace zelk::activation {
namespace {

TEST(CloseHandler, UnloadsProcessAndTemporaryKeepsPermanent) {
    test::FontEnv env;
    std::shared_ptr<Registry> registry;
    deactivate_on_close_requested(registry.get());  // no registry: nothing to do

    registry = std::make_shared<Registry>();
    struct Font {
        std::string id, family;
        ActivationScope scope;
    };
    const Font fonts[] = {{"aa01", "ZelkCloseProc", ActivationScope::Process},
                          {"aa02", "ZelkCloseTemp", ActivationScope::Temporary},
                          {"aa03", "ZelkClosePerm", ActivationScope::Permanent}};
    // A process font is not listed even while loaded, so its path is kept to test the unload
    // directly.
    std::string process_path;
    for (const auto& f : fonts) {
        auto path = (env / (f.family + ".ttf")).string();
        ASSERT_TRUE(test::make_tiny_font(path, f.family));
        auto active = install_font(f.id, path, f.scope);
        ASSERT_TRUE(active.ok()) << active.error().display();
        registry->insert(f.id, *active, f.scope);
        if (f.scope == ActivationScope::Process) process_path = path;
    }
    // Shows that the font was listed before, so that its absence afterwards means something.
    ASSERT_TRUE(test::fc_lists_family(env.vars(), "ZelkCloseTemp"));

    deactivate_on_close_requested(registry.get());
    // The permanent font leaves the registry too, though it stays installed.
    EXPECT_TRUE(registry->active_ids().empty());
    EXPECT_FALSE(test::fc_lists_family(env.vars(), "ZelkCloseTemp"));
    EXPECT_TRUE(test::fc_lists_family(env.vars(), "ZelkClosePerm"));
    // The process font was unloaded: removing it once more finds nothing.
    EXPECT_FALSE(platform::remove_app_font("aa01", process_path).ok());
    // The store file, written for the permanent font, is still there.
    std::ifstream store(platform::registration_store_path());
    EXPECT_TRUE(store.good());
}

TEST(CloseHandler, AFailedUnloadDoesNotStopTheOthers) {
    test::FontEnv env;
    std::shared_ptr<Registry> registry;
    registry = std::make_shared<Registry>();
    for (const char* family : {"ZelkCloseA", "ZelkCloseB"}) {
        auto path = (env / (std::string(family) + ".ttf")).string();
        ASSERT_TRUE(test::make_tiny_font(path, family));
        auto active = install_font(family, path, ActivationScope::Temporary);
        ASSERT_TRUE(active.ok());
        registry->insert(family, *active, ActivationScope::Temporary);
    }
    auto stuck = platform::font_link_folder(platform::FontLinkFolder::Login) / "ZelkCloseA.ttf";
    // A directory in place of the link makes the first font's unload fail.
    std::filesystem::remove(stuck);
    std::filesystem::create_directory(stuck);

    deactivate_on_close_requested(registry.get());
    // The font that could not be unloaded is dropped from the registry as well.
    EXPECT_TRUE(registry->active_ids().empty());
    EXPECT_FALSE(test::fc_lists_family(env.vars(), "ZelkCloseB"));
}

}  // namespace
}  // namespace zelk::activation
