/*
 * Builds the application context and pins its constants: identity, window, security policy, asset
 * scope and plug-in settings. Some tests call build_context directly, others go through
 * build_context_on_large_stack, which takes a builder and gives nothing if it fails. The policy
 * tests split the policy text back into directives and sources, and the host test compares these
 * with the list of service hosts. Version parsing, which fails by panicking, is tested at the end.
 */
#include "shell/context.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "base/panic.h"
#include "security/service_hosts.h"
#include "updater/updater.h"

namespace zelk::shell {
namespace {

TEST(Context, IdentityAndWindow) {
    AssetTable assets;
    auto ctx = build_context_on_large_stack([&] { return build_context(assets); });
    ASSERT_TRUE(ctx);
    // The context keeps the address of the table and not a copy, so the table has to outlive it.
    EXPECT_EQ(ctx->assets, &assets);
    EXPECT_EQ(ctx->settings.identifier, "com.zelk.ombrix");
    EXPECT_EQ(ctx->package.version.text(), "1.1.0");
    EXPECT_EQ(ctx->package.description, "ZELK \u2014 Premium Font Viewer, Organizer, Studio & Pairer");
    ASSERT_EQ(ctx->settings.windows.size(), 1u);
    const auto& w = ctx->main_window();
    EXPECT_EQ(w.label, "main");
    EXPECT_EQ(w.title, "ZELK");
    EXPECT_EQ(w.width, 1440);
    EXPECT_EQ(w.height, 900);
    EXPECT_EQ(w.min_width, 1024);
    EXPECT_EQ(w.min_height, 680);
    EXPECT_TRUE(w.center);
    EXPECT_FALSE(w.decorations);
}

// The page may reach exactly the hosts the native side may fetch from: a host missing here
// breaks the in-browser back end's requests to it.
TEST(Context, PolicyConnectsToEveryAllowListedHost) {
    AssetTable assets;
    const std::string policy = build_context(assets).settings.security.content_security_policy;
    const auto start = policy.find("connect-src ");
    ASSERT_NE(start, std::string::npos);
    // Cuts from the directive's name to the next semicolon. If the directive were last, find would
    // give npos, and substr would simply take the rest.
    std::istringstream directive(policy.substr(start, policy.find(';', start) - start));
    // The first word collected is the directive's own name, which is harmless because only full
    // host sources are looked up.
    std::vector<std::string> sources;
    for (std::string s; directive >> s;) sources.push_back(s);
    for (const auto& service : security::kServiceHosts) {
        // Hosts that nothing may be downloaded from need no entry in the policy.
        if (!service.downloads_allowed) continue;
        EXPECT_NE(std::find(sources.begin(), sources.end(), "https://" + std::string(service.host)), sources.end())
            << service.host;
    }
}

TEST(Context, SecurityAndPlugins) {
    AssetTable assets;
    auto ctx = build_context(assets);
    // Directive names in order; each once.
    std::vector<std::string> directives;
    std::istringstream policy(ctx.settings.security.content_security_policy);
    for (std::string part; std::getline(policy, part, ';');) {
        // Directives are separated by a semicolon and a space, so every part after the first
        // begins with a blank that would end up in its name.
        part.erase(0, part.find_first_not_of(' '));
        directives.push_back(part.substr(0, part.find(' ')));
    }
    EXPECT_EQ(directives, (std::vector<std::string>{"default-src", "img-src", "style-src", "font-src", "connect-src",
                                                    "script-src", "object-src", "base-uri", "frame-ancestors",
                                                    "form-action"}));
    EXPECT_EQ(ctx.settings.security.asset_scope,
              (std::vector<std::string>{"$RESOURCE/*", "/Library/Fonts/*", "/System/Library/Fonts/*",
                                        "/usr/share/fonts/*", "/usr/local/share/fonts/*", "$HOME/Library/Fonts/*",
                                        "$HOME/.fonts/*", "$LOCALDATA/Microsoft/Windows/Fonts/*", "$WINDIR/Fonts/*"}));
    const auto& updater = ctx.settings.plugins.at("updater");
    std::vector<std::string> keys;
    for (const auto& [k, v] : updater.items()) keys.push_back(k);
    // The whole list of keys is compared, so a setting added to or dropped from the updater block
    // fails here.
    EXPECT_EQ(keys, (std::vector<std::string>{"active", "dialog", "endpoints", "pubkey"}));
    EXPECT_EQ(updater["endpoints"], Json::array({"https://updates.zelk.app/api/latest.json"}));
    // The updater plug-in reads the configured key as a minisign public key.
    auto settings = updater::read_updater_settings(updater, ctx.package.version.text(), "/opt/zelk/zelk");
    ASSERT_TRUE(settings.ok()) << settings.error().display();
    EXPECT_EQ(updater::key_id_text(settings->key.key_id), "4631B5A4A140275C");
}

TEST(Context, BuiltOnAnEightMebibyteStack) {
    size_t stack = 0;
    auto ctx = build_context_on_large_stack([&] {
        // The attributes are read inside the builder because pthread_getattr_np describes the
        // running thread it is given, here the one that builds the context.
        pthread_attr_t attr;
        pthread_getattr_np(pthread_self(), &attr);
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
        // An empty context is enough, as only the stack size matters here.
        return AppContext{};
    });
    EXPECT_TRUE(ctx);
    EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(Context, PanickingBuilderGivesNothing) {
    EXPECT_FALSE(build_context_on_large_stack([]() -> AppContext { base::panic("constant did not parse"); }));
    // An int is not derived from std::exception, so this shows that a throw of another type is
    // stopped as well and does not reach the caller.
    EXPECT_FALSE(build_context_on_large_stack([]() -> AppContext { throw 42; }));
}

TEST(Context, VersionTextMustParse) {
    EXPECT_EQ(parse_semver("10.2.33").text(), "10.2.33");
    // Exactly three numbers are accepted: a missing part and a pre-release suffix both panic.
    EXPECT_THROW(parse_semver("1.1"), base::PanicError);
    EXPECT_THROW(parse_semver("1.1.0-beta"), base::PanicError);
}

}  // namespace
}  // namespace zelk::shell
