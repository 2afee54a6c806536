#include "security/guarded_fetch.h"

#include <gtest/gtest.h>

#include "support/https_rig.h"

namespace zelk::security {
namespace {

using test::RigRoute;
using test::shared_rig;

using test::kFiles;
constexpr std::size_t kCap = kFetchMaxBytes;

std::string fetch_text(const std::string& url) {
    auto body = guarded_fetch(url, shared_rig().transport());
    if (!body.ok()) return "error: " + body.error().display();
    return std::string(body->begin(), body->end());
}

struct BodyCase {
    const char* label;
    RigRoute route;
    const char* answer;  // the body, or "error: " and the display text
};

TEST(GuardedFetch, AnswersPerRoute) {
    const std::string not_found = "error: download failed: HTTP status 404 from https://fonts.gstatic.com/c/404";
    const BodyCase cases[] = {
        {"plain body", {.host = kFiles, .path = "/c/plain", .body = "font bytes"}, "font bytes"},
        {"empty 200", {.host = kFiles, .path = "/c/empty"}, ""},
        {"gzip undone", {.host = kFiles, .path = "/c/gzip", .body = "decoded", .gzip = true}, "decoded"},
        {"404", {.host = kFiles, .path = "/c/404", .status = 404, .body = "nope"}, not_found.c_str()},
        {"500", {.host = kFiles, .path = "/c/500", .status = 500},
         "error: download failed: HTTP status 500 from https://fonts.gstatic.com/c/500"},
        {"redirect relative", {.host = kFiles, .path = "/c/rel", .status = 302, .redirect = "../c/plain"}, "font bytes"},
        {"redirect to another allowed host",
         {.host = kFiles, .path = "/c/moved", .status = 301, .redirect = "https://cdn.jsdelivr.net/c/there"}, "there"},
        {"redirect to the outside host",
         {.host = kFiles, .path = "/c/out", .status = 307, .redirect = "https://files.example.org/c/plain"},
         "error: refused fetch from unapproved host: files.example.org. Allowed: cdn.jsdelivr.net, api.fontsource.org, "
         "api.fontshare.com, fonts.googleapis.com, fonts.gstatic.com, api.github.com, raw.githubusercontent.com, "
         "api.iconify.design, fonts.google.com, api.whatfontis.com"},
        {"redirect to http",
         {.host = kFiles, .path = "/c/http", .status = 308, .redirect = "http://fonts.gstatic.com/c/plain"},
         "error: refused non-https URL (scheme: http). Only https is allowed."},
        {"3xx without Location is the answer", {.host = kFiles, .path = "/c/300", .status = 300, .body = "menu"}, "menu"},
    };
    shared_rig().set({.host = "cdn.jsdelivr.net", .path = "/c/there", .body = "there"});
    shared_rig().set({.host = std::string(test::kOutsideHost), .path = "/c/plain", .body = "outside"});
    for (const auto& c : cases) shared_rig().set(c.route);
    for (const auto& c : cases) {
        EXPECT_EQ(fetch_text(test::HttpsRig::url(kFiles, c.route.path)), c.answer) << c.label;
    }
    EXPECT_EQ(shared_rig().stats(test::kOutsideHost, "/c/plain").count, 0) << "a refused target is never asked";
}

TEST(GuardedFetch, SendsOneGetWithoutHeadersOfItsOwn) {
    shared_rig().set({.host = kFiles, .path = "/h/font.ttf", .body = "x"});
    ASSERT_EQ(fetch_text("HTTPS://FONTS.GSTATIC.COM/h/font.ttf?v=1"), "x");
    auto stats = shared_rig().stats(kFiles, "/h/font.ttf");
    EXPECT_EQ(stats.count, 1);
    EXPECT_EQ(stats.last_method, "GET");
    EXPECT_EQ(stats.last_target, "/h/font.ttf?v=1");
    EXPECT_EQ(stats.last_headers["host"], kFiles);
    EXPECT_TRUE(stats.last_headers["user-agent"].starts_with("ZELK/"));
}

TEST(GuardedFetch, BodyCapCountsDecodedBytes) {
    struct {
        const char* label;
        std::uint64_t size;
        bool gzip;
        bool passes;
    } const cases[] = {
        {"exactly the cap", kCap, false, true},
        {"one byte more", kCap + 1, false, false},
        {"gzip under the cap, decoded one byte more", kCap + 1, true, false},
        {"gzip decoded exactly the cap", kCap, true, true},
    };
    for (const auto& c : cases) {
        std::string path = "/cap/" + std::to_string(c.size) + (c.gzip ? "/gz" : "");
        shared_rig().set({.host = kFiles, .path = path, .stream_bytes = c.size, .gzip = c.gzip});
        auto body = guarded_fetch(test::HttpsRig::url(kFiles, path), shared_rig().transport());
        if (c.passes) {
            ASSERT_TRUE(body.ok()) << c.label << ": " << body.error().display();
            EXPECT_EQ(body->size(), c.size) << c.label;
            EXPECT_EQ((*body)[257], 1) << c.label << ": the generated pattern arrives intact";
        } else {
            ASSERT_FALSE(body.ok()) << c.label;
            EXPECT_EQ(body.error().display(), "response exceeded 50 MB limit; aborting") << c.label;
        }
    }
}

TEST(GuardedFetch, FollowsTenRedirectsAndRefusesTheEleventh) {
    for (int i = 0; i < 11; ++i) {
        shared_rig().set({.host = kFiles, .path = "/hop/" + std::to_string(i), .status = 302,
                          .redirect = "/hop/" + std::to_string(i + 1)});
    }
    shared_rig().set({.host = kFiles, .path = "/hop/11", .body = "arrived"});
    EXPECT_EQ(fetch_text(test::HttpsRig::url(kFiles, "/hop/1")), "arrived");
    auto eleven = fetch_text(test::HttpsRig::url(kFiles, "/hop/0"));
    EXPECT_TRUE(eleven.starts_with("error: download failed: ")) << eleven;
    EXPECT_NE(eleven.find("redirects"), std::string::npos) << eleven;
}

TEST(GuardedFetch, SlowServersEndInAnErrorNotAHang) {
    shared_rig().set({.host = kFiles, .path = "/slow/trickle", .trickle_seconds = 0.3});
    shared_rig().set({.host = kFiles, .path = "/slow/stall", .stall_seconds = 60});
    auto trickle = guarded_fetch(test::HttpsRig::url(kFiles, "/slow/trickle"), shared_rig().transport());
    ASSERT_FALSE(trickle.ok());
    EXPECT_EQ(trickle.error().kind, base::ErrorKind::Io) << "the status line had arrived: " << trickle.error().display();
    auto stall = guarded_fetch(test::HttpsRig::url(kFiles, "/slow/stall"), shared_rig().transport());
    ASSERT_FALSE(stall.ok());
    EXPECT_TRUE(stall.error().display().starts_with("download failed: ")) << stall.error().display();
}

TEST(GuardedFetch, ConcurrentCallsStandAlone) {
    shared_rig().set({.host = kFiles, .path = "/par/font", .body = "same", .delay_ms = 300});
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] { good += fetch_text(test::HttpsRig::url(kFiles, "/par/font")) == "same"; });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(good, 4);
    EXPECT_GE(shared_rig().stats(kFiles, "/par/font").max_concurrent, 2);
}

}  // namespace
}  // namespace zelk::security
