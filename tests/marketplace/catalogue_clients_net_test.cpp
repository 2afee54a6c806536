// The catalogue clients against the local HTTPS rig standing in for the Fontsource API and the
// Google Fonts metadata endpoint.
#include <gtest/gtest.h>

#include "base/logging.h"
#include "marketplace/fontsource_catalog.h"
#include "marketplace/google_fonts/catalog.h"
#include "marketplace/google_fonts/font_list.h"
#include "support/https_rig.h"
#include "support/log_capture.h"

namespace zelk::marketplace {
namespace {

using google_fonts::google_font_list;
using google_fonts::GoogleListCache;
using test::shared_rig;

using test::kApi;
constexpr const char* kSite = "fonts.google.com";

using TestLog = test::LogCapture;
using test::count_of;

const std::string kMetadata = "{\"family\":\"Zilla\",\"category\":\"SERIF\",\"weights\":[700],\"styles\":[1]}\n"
                              "{\"family\":\"Arvo\",\"weights\":[400,700]}\n";
const std::string kFontsource =
    R"([{"id":"zz","family":"Zz","category":"display","weights":[400],"styles":["normal"],"variable":false}])";

void serve(int metadata_status, const std::string& metadata, int fontsource_status, const std::string& fontsource) {
    shared_rig().set({.host = kSite, .path = "/metadata/fonts", .status = metadata_status, .body = metadata});
    shared_rig().set({.host = kApi, .path = "/v1/fonts", .status = fontsource_status, .body = fontsource});
}

std::string families(const google_fonts::GoogleFontList& list) {
    std::string out = list.source + ":";
    for (const auto& f : list.fonts) out += " " + f.family;
    return out;
}

// A clock the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    GoogleListCache::Clock fn() {
        return [this] { return now; };
    }
};

TEST(GoogleFontList, EachPathGivesItsWord) {
    TestLog log;
    GoogleListCache cache;
    const auto transport = shared_rig().transport();
    serve(200, kMetadata, 200, kFontsource);
    EXPECT_EQ(families(google_font_list(true, transport, cache)), "google-metadata: Arvo Zilla");
    auto metadata = shared_rig().stats(kSite, "/metadata/fonts");
    EXPECT_EQ(metadata.last_headers["user-agent"], "ZELK-Ombrix/0.1");

    serve(500, "", 200, kFontsource);
    EXPECT_EQ(families(google_font_list(true, transport, cache)), "fontsource: Zz");
    EXPECT_EQ(families(google_font_list(false, transport, cache)), "fontsource: Zz") << "served from memory";

    serve(404, "", 503, "");
    EXPECT_EQ(families(google_font_list(true, transport, cache)).substr(0, 30), "offline: ABeeZee Arvo Barlow C");
    EXPECT_EQ(google_font_list(true, transport, cache).fonts.size(), 32u);
    EXPECT_EQ(families(google_font_list(false, transport, cache)), "fontsource: Zz") << "the copy is untouched";

    std::string text = log.text();
    EXPECT_EQ(count_of(text, "google metadata fetch failed: google metadata request failed: HTTP status 500 from "
                             "https://fonts.google.com/metadata/fonts"), 1) << text;
    EXPECT_EQ(count_of(text, "fontsource fallback fetch failed: fontsource API request failed: HTTP status 503 from "
                             "https://api.fontsource.org/v1/fonts"), 2) << text;
}

TEST(GoogleFontList, MetadataWithoutFamiliesFallsBack) {
    TestLog log;
    GoogleListCache cache;
    serve(200, "[\n]\n", 200, "[]");
    EXPECT_EQ(families(google_font_list(false, shared_rig().transport(), cache)), "fontsource:");
    EXPECT_EQ(count_of(log.text(), "google metadata fetch failed: google metadata returned zero families"), 1);
    EXPECT_EQ(shared_rig().stats(kApi, "/v1/fonts").count, 1);
    EXPECT_EQ(families(google_font_list(false, shared_rig().transport(), cache)), "fontsource:")
        << "an empty list is kept like any other";
    EXPECT_EQ(shared_rig().stats(kApi, "/v1/fonts").count, 1);
}

TEST(GoogleFontList, CopyIsFreshForSixHoursInclusive) {
    ManualClock clock;
    GoogleListCache cache(clock.fn());
    const auto transport = shared_rig().transport();
    serve(200, kMetadata, 200, kFontsource);
    ASSERT_EQ(families(google_font_list(false, transport, cache)), "google-metadata: Arvo Zilla");

    serve(200, "{\"family\":\"Newer\"}", 200, kFontsource);  // counts requests afresh
    clock.now += std::chrono::seconds(21'600);
    EXPECT_EQ(families(google_font_list(false, transport, cache)), "google-metadata: Arvo Zilla");
    EXPECT_EQ(shared_rig().stats(kSite, "/metadata/fonts").count, 0);

    clock.now += std::chrono::nanoseconds(1);
    EXPECT_EQ(families(google_font_list(false, transport, cache)), "google-metadata: Newer");
    EXPECT_EQ(shared_rig().stats(kSite, "/metadata/fonts").count, 1);

    serve(200, "{\"family\":\"Forced\"}", 200, kFontsource);
    EXPECT_EQ(families(google_font_list(true, transport, cache)), "google-metadata: Forced") << "force bypasses";
    EXPECT_EQ(families(google_font_list(false, transport, cache)), "google-metadata: Forced") << "and replaces";
}

TEST(GoogleCatalogSource, FallsBackToTheFontList) {
    TestLog log;
    GoogleListCache cache;
    serve(500, "", 200, R"([{"id":"x","family":"Open Sans","category":"c","weights":[700,400]}])");
    auto entries = google_fonts::fetch_google_metadata(shared_rig().transport(), cache);
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ((*entries)[0].id, "open-sans");
    EXPECT_EQ((*entries)[0].weights, (std::vector<std::uint32_t>{400, 700}));
    EXPECT_EQ(count_of(log.text(), "google metadata for marketplace failed: google metadata request failed: HTTP "
                                   "status 500 from https://fonts.google.com/metadata/fonts; falling back to "
                                   "fontsource mirror"),
              1);

    serve(200, kMetadata, 500, "");
    entries = google_fonts::fetch_google_metadata(shared_rig().transport(), cache);
    ASSERT_TRUE(entries.ok());
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].family, "Zilla") << "line order, not sorted";
    EXPECT_EQ((*entries)[0].category, "SERIF");
}

TEST(FontsourceCatalog, WorkerAppendsAllOrLogsOnce) {
    struct Case {
        const char* label;
        test::RigRoute route;
        std::size_t appended;
        const char* warning;  // the one warn record, or "" for none
    };
    const Case cases[] = {
        {"two fonts", {.host = kApi, .path = "/v1/fonts", .body = "[" + kFontsource.substr(1, kFontsource.size() - 2) +
                                                                   "," + kFontsource.substr(1)},
         2, ""},
        {"empty", {.host = kApi, .path = "/v1/fonts", .body = " [] "}, 0, ""},
        {"404", {.host = kApi, .path = "/v1/fonts", .status = 404, .body = "gone"}, 0,
         "fontsource fetch failed: fontsource API request failed: HTTP status 404 from https://api.fontsource.org/v1/fonts"},
        {"malformed", {.host = kApi, .path = "/v1/fonts", .body = "[{\"id\":"}, 0,
         "fontsource fetch failed: fontsource parse failed: EOF while parsing a value at line 1 column 7"},
        {"deep", {.host = kApi, .path = "/v1/fonts", .body = "[{\"x\":" + std::string(100000, '[')}, 0,
         "fontsource fetch failed: fontsource parse failed: recursion limit exceeded at line 1 column 133"},
        {"not UTF-8", {.host = kApi, .path = "/v1/fonts", .stream_bytes = 300}, 0,
         "fontsource fetch failed: fontsource read failed: body is not valid UTF-8"},
    };
    for (const auto& c : cases) {
        TestLog log;
        shared_rig().set(c.route);
        SharedEntries shared;
        shared.entries.resize(1);  // a list another source already filled
        fontsource_worker(shared, shared_rig().transport());
        EXPECT_EQ(shared.entries.size(), 1 + c.appended) << c.label;
        std::string text = log.text();
        EXPECT_EQ(count_of(text, "WARN"), c.warning[0] ? 1 : 0) << c.label << ": " << text;
        if (c.warning[0]) EXPECT_EQ(count_of(text, c.warning), 1) << c.label << ": " << text;
    }
}

}  // namespace
}  // namespace zelk::marketplace
