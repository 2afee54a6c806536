/*
 * Assembles the AppContext from constants, the policy and updater helpers, the drawn icon and the
 * permission table; a version constant that does not parse makes build_context throw.
 * build_context_on_large_stack runs such a builder on a short-lived thread and moves its result
 * back, turning an exception into an empty optional. The context only borrows the asset table, so
 * the table has to outlive it.
 */
#include "shell/context.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/identity.h"
#include "base/panic.h"

namespace zelk::shell {
namespace {

// The panic text in build_context_on_large_stack spells this size out as 8MiB, so the two change
// together.
constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

// base-uri, frame-ancestors and form-action do not fall back to default-src and so have to be
// named. The literals join into one string: without the "; " that ends a directive, the next name
// would be read as one more source.
std::string content_security_policy() {
    return "default-src 'self'; "
           "img-src 'self' asset: http://asset.localhost data: blob:; "
           "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com https://cdn.jsdelivr.net "
           "https://api.fontshare.com; "
           "font-src 'self' asset: http://asset.localhost data: blob: https://fonts.gstatic.com "
           "https://cdn.jsdelivr.net https://api.fontshare.com; "
           "connect-src 'self' ipc: http://ipc.localhost asset: http://asset.localhost https://fonts.googleapis.com "
           "https://fonts.gstatic.com "
           "https://cdn.jsdelivr.net https://api.fontsource.org https://api.fontshare.com "
           "https://api.iconify.design https://api.github.com https://raw.githubusercontent.com "
           "https://fonts.google.com https://api.whatfontis.com; "
           "script-src 'self'; "
           "object-src 'none'; "
           "base-uri 'self'; "
           "frame-ancestors 'none'; "
           "form-action 'self'";
}

Json updater_settings() {
    Json updater = Json::object();
    updater["active"] = true;
    updater["dialog"] = false;
    updater["endpoints"] = Json::array({"https://updates.zelk.app/api/latest.json"});
    updater["pubkey"] =
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXk6IDQ2MzFCNUE0QTE0MDI3NUMKUldSY0owQ2hwTFV4UnZIYmI3V080"
        "clNUYXY2M2doK0hvUngvNWh6UHN6VUtJRUk4VzB2QWxsVEIK";
    return updater;
}

// The default window icon, drawn rather than shipped: an amber Z on a dark rounded tile.
IconRgba draw_icon() {
    IconRgba px{};
    const int n = kIconSize, r = 6, m = 7;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // The nearest point of the square 6..25, which differs from the pixel on both axes
            // only in the corners. Pixel (0,0) has a squared distance of 72 from (6,6), above 36,
            // and stays transparent.
            int cx = std::clamp(x, r, n - 1 - r), cy = std::clamp(y, r, n - 1 - r);
            std::array<std::uint8_t, 4> c{0, 0, 0, 0};
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) {
                c = {22, 24, 30, 255};
                bool bar = x >= m && x < n - m && ((y >= m && y < m + 4) || (y >= n - m - 4 && y < n - m));
                // The letter fills 7..24 both ways. As t goes from 0 to 1 down the rows, the
                // stroke's centre moves from x 24 to x 7; at y 15 it is 16, which colours x 14 to
                // 18.
                double t = double(y - m) / (n - 2 * m - 1);
                double diag_x = (n - m - 1) - t * (n - 2 * m - 1);
                bool diag = y >= m && y < n - m && x >= m && x < n - m && std::abs(x - diag_x) <= 2.2;
                if (bar || diag) c = {245, 176, 65, 255};
            }
            std::memcpy(&px[(y * n + x) * 4], c.data(), 4);
        }
    }
    return px;
}

}  // namespace

std::string SemVer::text() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

SemVer parse_semver(const std::string& text) {
    SemVer v;
    char tail = 0;
    // The %c matches only when something follows the third number: "1.2.3" gives 3 conversions,
    // while "1.2.3-b" gives 4 and "1.2" gives 2, and both of those panic.
    if (std::sscanf(text.c_str(), "%u.%u.%u%c", &v.major, &v.minor, &v.patch, &tail) != 3)
        base::panic("invalid version text: " + text);
    return v;
}

AppContext build_context(const AssetTable& assets) {
    AppContext ctx;
    auto& s = ctx.settings;
    s.version = base::kVersion;
    s.identifier = base::kIdentifier;
    // main_window() takes the front of this list, so it must not be empty.
    s.windows.push_back(WindowSettings{});
    s.security.content_security_policy = content_security_policy();
    s.security.asset_scope = {"$RESOURCE/*",        "/Library/Fonts/*",
                              "/System/Library/Fonts/*", "/usr/share/fonts/*",
                              "/usr/local/share/fonts/*", "$HOME/Library/Fonts/*",
                              "$HOME/.fonts/*",     "$LOCALDATA/Microsoft/Windows/Fonts/*",
                              "$WINDIR/Fonts/*"};
    s.plugins = Json::object();
    s.plugins["updater"] = updater_settings();
    // Filled by position: the order has to follow the fields of PackageIdentity, where swapped
    // strings would still compile.
    ctx.package = {base::kProductName, parse_semver(base::kVersion), "ZELK",
                   "ZELK \u2014 Premium Font Viewer, Organizer, Studio & Pairer", "zelk"};
    ctx.default_window_icon = draw_icon();
    ctx.permissions = build_permission_table();
    ctx.assets = &assets;
    return ctx;
}

std::optional<AppContext> build_context_on_large_stack(const std::function<AppContext()>& builder) {
    struct Job {
        const std::function<AppContext()>* builder;
        std::optional<AppContext> result;
    } job{&builder, std::nullopt};
    auto body = [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        // An exception must not leave a thread's start function: it would end the whole program.
        try {
            j->result = (*j->builder)();
        } catch (...) {
            j->result.reset();
        }
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStackBytes);
    pthread_t thread;
    int err = pthread_create(&thread, &attr, body, &job);
    pthread_attr_destroy(&attr);
    if (err != 0) base::panic(std::string("unable to create thread with 8MiB stack: ") + std::strerror(err));
    // The thread writes into job on this stack, so the join has to come before the result is read
    // or this function returns.
    pthread_join(thread, nullptr);
    return std::move(job.result);
}

}  // namespace zelk::shell
