/*
 * Turns asset URLs into file paths and answers them with file bytes, but only inside a granted
 * scope. The first tests cover the text steps alone, percent decoding and then the path of a URL.
 * The Served fixture builds a temporary tree with a granted directory and a file beside it, and
 * its tests send URLs made by url_of through serve_asset, checking status, body and headers for
 * ranges, links, special files and sizes. The last tests cover scope patterns and content types.
 */
#include "shell/asset_protocol.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include "support/temp_dir.h"

namespace zelk::shell {
namespace {
namespace fs = std::filesystem;

// Puts the whole path into one URL segment: bytes other than ASCII letters, digits and - _ . ~ are
// escaped, slashes included, so "/a b" becomes "%2Fa%20b".
std::string url_of(const fs::path& p) {
    std::string out = "asset://localhost/";
    // The bytes are read as unsigned because std::isalnum is undefined for negative values, which
    // non-ASCII bytes would be where char is signed.
    for (unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else {
            // Room for the percent sign, two hex digits and the terminator.
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

void write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the caller asks for it.
    std::ofstream(p, std::ios::binary) << bytes;
}

TEST(AssetProtocol, PercentDecoding) {
    // Hex digits count in either case, and a cut-off or non-hex escape spoils the whole text. A
    // well-formed %00 is refused too, since a zero byte would end the path early in C calls.
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"abc", "abc"},     {"%2Fhome%2Fa b.ttf", "/home/a b.ttf"}, {"%e2%80%94", "\xe2\x80\x94"},
        {"%", std::nullopt}, {"%2", std::nullopt}, {"%zz", std::nullopt}, {"a%00b", std::nullopt}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode(c.in), c.out) << c.in;
}

TEST(AssetProtocol, UrlPaths) {
    // One slash after the host is the separator, and a path left without a leading slash gets one,
    // so the second and third rows agree. The query and fragment are dropped. A parent step is
    // refused whether it is written plainly or escaped, as are another host, another scheme and an
    // empty path.
    struct Case {
        const char* url;
        std::optional<std::string> path;
    } cases[] = {
        {"asset://localhost/%2Fusr%2Fshare%2Ffonts%2Fa.ttf", "/usr/share/fonts/a.ttf"},
        {"asset://localhost//usr/share/fonts/a.ttf", "/usr/share/fonts/a.ttf"},
        {"asset://localhost/usr/share/fonts/a.ttf?x=1#f", "/usr/share/fonts/a.ttf"},
        {"asset://localhost/%2Fa%2F..%2Fetc%2Fpasswd", std::nullopt},
        {"asset://localhost//a/../etc/passwd", std::nullopt},
        {"asset://localhost/%2Fa%2F%2E%2E%2Fb", std::nullopt},
        {"asset://evil/%2Fa.ttf", std::nullopt},
        {"zelk://localhost/%2Fa.ttf", std::nullopt},
        {"asset://localhost/", std::nullopt},
        {"asset://localhost/%2Fa%00.ttf", std::nullopt},
    };
    for (const auto& c : cases) {
        auto p = asset_url_path(c.url);
        EXPECT_EQ(p ? std::optional<std::string>(p->string()) : std::nullopt, c.path) << c.url;
    }
}

// Members are initialised in declaration order, so tmp has to stay ahead of the paths built from
// it.
struct Served : ::testing::Test {
    test::TempDir tmp;
    platform::AssetScope scope;
    fs::path granted = tmp / "granted";
    fs::path font = granted / "sub" / "My Font.ttf";
    // The length is given because the literal contains zero bytes and would otherwise end at the
    // first one. 4 + 96 makes 100 bytes, the total seen in the range answers.
    std::string bytes = std::string("\x00\x01\x00\x00", 4) + std::string(96, 'f');

    void SetUp() override {
        write(font, bytes);
        write(tmp / "outside" / "secret.ttf", "secret");
        // The font lies in a subdirectory of the granted one, so the grant has to reach below its
        // direct entries.
        scope.allow_directory(granted, true);
    }
};

TEST_F(Served, InsideTheScopeGivesTheBytes) {
    auto r = serve_asset(url_of(font), std::nullopt, scope);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.content_type, "font/ttf");
    EXPECT_EQ(r.body, bytes);
}

TEST_F(Served, RangesAnswer206) {
    // An end past the file is clipped, so 90-500 gives bytes 90 to 99, and "-2" means the last two
    // bytes. A start at the size itself, 100, has nothing to give and is answered 416. A reversed
    // range, a list of ranges or an unknown unit is ignored and the whole file is served.
    struct Case {
        const char* range;
        int status;
        std::string body;
        std::string content_range;
    } cases[] = {
        {"bytes=0-3", 206, bytes.substr(0, 4), "bytes 0-3/100"},
        {"bytes=98-", 206, bytes.substr(98), "bytes 98-99/100"},
        {"bytes=-2", 206, bytes.substr(98), "bytes 98-99/100"},
        {"bytes=90-500", 206, bytes.substr(90), "bytes 90-99/100"},
        {"bytes=100-", 416, "range not satisfiable", "bytes */100"},
        {"bytes=5-1", 200, bytes, ""},
        {"bytes=0-1,4-5", 200, bytes, ""},
        {"items=0-1", 200, bytes, ""},
    };
    for (const auto& c : cases) {
        auto r = serve_asset(url_of(font), std::string_view(c.range), scope);
        EXPECT_EQ(r.status, c.status) << c.range;
        EXPECT_EQ(r.body, c.body) << c.range;
        // Stays empty when the header is absent, which is what the rows with status 200 expect.
        std::string got;
        for (const auto& [k, v] : r.headers)
            if (k == "Content-Range") got = v;
        EXPECT_EQ(got, c.content_range) << c.range;
    }
}

TEST_F(Served, OutsideTheScopeIs403) {
    EXPECT_EQ(serve_asset(url_of(tmp / "outside" / "secret.ttf"), std::nullopt, scope).status, 403);
    // Joining paths does not resolve "..", so it reaches the server, escaped by url_of here and as
    // plain text in the next request.
    EXPECT_EQ(serve_asset(url_of(granted / ".." / "outside" / "secret.ttf"), std::nullopt, scope).status, 403);
    EXPECT_EQ(serve_asset("asset://localhost/" + (granted / ".." / "outside" / "secret.ttf").string(), std::nullopt,
                          scope).status,
              403);
    // A URL that cannot be decoded gets the same 403 as a path outside the scope.
    EXPECT_EQ(serve_asset("asset://localhost/%zz", std::nullopt, scope).status, 403);
}

TEST_F(Served, LinksOutOfTheScopeAre403) {
    // Both links have names inside the grant but lead outside it, one as the file itself and one
    // as a directory on the way to it.
    fs::create_symlink(tmp / "outside" / "secret.ttf", granted / "link.ttf");
    fs::create_directory_symlink(tmp / "outside", granted / "linkdir");
    EXPECT_EQ(serve_asset(url_of(granted / "link.ttf"), std::nullopt, scope).status, 403);
    EXPECT_EQ(serve_asset(url_of(granted / "linkdir" / "secret.ttf"), std::nullopt, scope).status, 403);
}

TEST_F(Served, ALinkFlippedDuringThousandsOfRequestsNeverServesAFileOutsideTheScope) {
    const fs::path race = granted / "race.ttf";
    fs::create_symlink(font, race);
    std::atomic<bool> stop{false};
    std::thread flipper([&] {
        const fs::path spare = granted / ".race-next";
        // The loop step flips the target even after a failed symlink, and rename swaps the new
        // link in atomically, so race.ttf exists at every moment and points at either the font or
        // the outside file.
        for (bool outside = true; !stop; outside = !outside) {
            ::unlink(spare.c_str());
            if (::symlink((outside ? tmp / "outside" / "secret.ttf" : font).c_str(), spare.c_str()) != 0) continue;
            ::rename(spare.c_str(), race.c_str());
        }
    });
    std::map<int, int> statuses;
    int leaked = 0;
    for (int i = 0; i < 5000; ++i) {
        // Odd rounds ask for an open range and even ones for the whole file, so both ways of
        // answering meet the flipping link.
        auto r = serve_asset(url_of(race), i % 2 ? std::optional<std::string_view>("bytes=0-") : std::nullopt, scope);
        ++statuses[r.status];
        if (r.body.find("secret") != std::string::npos) ++leaked;
        if (r.status == 200 || r.status == 206) EXPECT_EQ(r.body, bytes);
    }
    stop = true;
    // The thread uses locals of this test by reference and must be joined before they go;
    // destroying a joinable std::thread would end the process. That is why the loop above uses
    // only checks that do not return early.
    flipper.join();
    EXPECT_EQ(leaked, 0);
    // Without this the test would also pass if every request were refused. The lookups may add
    // entries with a count of zero, which the next check accepts.
    EXPECT_GT(statuses[200] + statuses[206], 0);
    for (const auto& [status, count] : statuses) EXPECT_TRUE(status == 200 || status == 206 || status == 403 || status == 404) << status;
}

TEST_F(Served, LinksInsideTheScopeServeAndAFifoIsNotWaitedFor) {
    scope.allow_directory("/usr/share/fonts", true);
    const fs::path real_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::is_regular_file(real_font));
    fs::create_symlink(font, granted / "inside-link.ttf");
    fs::create_symlink(real_font, granted / "dejavu.ttf");
    // Opening a pipe for reading normally blocks until a writer appears, and none does here, so an
    // answer that waited would hang the test.
    ASSERT_EQ(::mkfifo((granted / "pipe.ttf").c_str(), 0600), 0);
    EXPECT_EQ(serve_asset(url_of(granted / "inside-link.ttf"), std::nullopt, scope).body, bytes);
    auto dejavu = serve_asset(url_of(granted / "dejavu.ttf"), std::nullopt, scope);
    EXPECT_EQ(dejavu.status, 200);
    EXPECT_EQ(dejavu.body.size(), fs::file_size(real_font));
    EXPECT_EQ(serve_asset(url_of(granted / "pipe.ttf"), std::nullopt, scope).status, 404);
}

TEST_F(Served, MissingFileInsideIs404) {
    EXPECT_EQ(serve_asset(url_of(granted / "nope.ttf"), std::nullopt, scope).status, 404);
    // A directory is inside the scope but is no regular file, so it counts as missing.
    EXPECT_EQ(serve_asset(url_of(granted / "sub"), std::nullopt, scope).status, 404);
}

// Answers are read whole into memory: a huge file is refused, while a range of it is served.
TEST_F(Served, AFileTooLargeToHoldIsRefusedButARangeOfItServes) {
    const fs::path huge = granted / "huge.ttf";
    write(huge, "");
    // 300 MiB is above the 256 MiB limit for a whole answer, whereas the range asked for below is
    // only ten bytes.
    fs::resize_file(huge, std::uintmax_t{300} << 20);  // sparse: nothing is written to disk
    auto whole = serve_asset(url_of(huge), std::nullopt, scope);
    EXPECT_EQ(whole.status, 413);
    EXPECT_EQ(whole.body, "larger than 256 MiB");
    auto head = serve_asset(url_of(huge), std::string_view("bytes=0-9"), scope);
    EXPECT_EQ(head.status, 206);
    EXPECT_EQ(head.body, std::string(10, '\0'));
}

TEST(AssetProtocol, ScopePatternsGrantDirectEntries) {
    test::TempDir tmp;
    write(tmp / "res" / "a.ttf", "a");
    write(tmp / "res" / "deep" / "b.ttf", "b");
    write(tmp / "home" / ".fonts" / "c.ttf", "c");
    write(tmp / "fixed" / "d.ttf", "d");
    platform::AssetScope scope;
    // A leading variable is replaced by its directory, and a pattern without one is used as it
    // stands. The star covers direct entries only, so deep/b.ttf stays out. A pattern whose
    // variable has no value adds no grant, which leaves three of the four.
    grant_scope_patterns(scope, {"$RESOURCE/*", "$HOME/.fonts/*", "$WINDIR/Fonts/*", (tmp / "fixed").string() + "/*"},
                         {{"$RESOURCE", tmp / "res"}, {"$HOME", tmp / "home"}});
    EXPECT_TRUE(scope.is_allowed(tmp / "res" / "a.ttf"));
    EXPECT_FALSE(scope.is_allowed(tmp / "res" / "deep" / "b.ttf"));
    EXPECT_TRUE(scope.is_allowed(tmp / "home" / ".fonts" / "c.ttf"));
    EXPECT_TRUE(scope.is_allowed(tmp / "fixed" / "d.ttf"));
    EXPECT_EQ(scope.grants().size(), 3u);  // $WINDIR is unknown here
}

TEST(AssetProtocol, FontContentTypes) {
    // The extension is compared without regard to case, and an unknown one falls back to plain
    // binary data.
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {{"/a.TTF", "font/ttf"},   {"/a.otf", "font/otf"},     {"/a.ttc", "font/collection"},
                 {"/a.woff", "font/woff"}, {"/a.woff2", "font/woff2"}, {"/a.dfont", "application/octet-stream"}};
    for (const auto& c : cases) EXPECT_EQ(font_content_type(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace zelk::shell
