/*
 * Drives the path from a font source to files on disk: target lists are built from Fontsource
 * metadata or a Google stylesheet, the targets are downloaded into a folder, and the batch
 * installer joins both steps for one item. A test first registers canned answers on the shared
 * rig, then passes the rig's transport to the code under test. Nothing here resets the rig, so
 * tests keep to their own ids and paths, and a test that depends on /css2 sets it again itself.
 * Where a failure is swallowed, its only trace is a debug record, which is read back through a
 * temporary log.
 */
#include <gtest/gtest.h>

#include <thread>

#include "base/logging.h"
#include "commands/marketplace/batch_item.h"
#include "commands/marketplace/download_files.h"
#include "commands/marketplace/source_files.h"
#include "support/files.h"
#include "support/https_rig.h"
#include "support/temp_dir.h"

namespace zelk::commands::marketplace {
namespace {

using test::shared_rig;

using test::kApi;
using test::kCdn;
using test::kCss;
using test::kFiles;
using test::kShare;

// Debug records of one test, read back from its own log file.
class DebugLog {
public:
    // Logging is switched to a file in this object's own folder at Debug level, the level of the
    // records the tests look for. Create the object before the calls whose records matter.
    DebugLog() { base::init_logging({.log_dir = dir_.path(), .to_stdout = false, .level = base::LogLevel::Debug}); }
    // A destructor body runs before the members are destroyed, so logging has left the folder by
    // the time dir_ goes.
    ~DebugLog() { base::init_logging({.log_dir = {}, .to_stdout = false}); }
    std::string text() {
        // Records may still be buffered, and a search without the flush could miss one that was
        // just written.
        base::flush_logs();
        return test::read_all(dir_ / "ZELK.log");
    }

private:
    test::TempDir dir_;
};

// Flattens a list to "name<url> name<url>" in list order, so one string comparison covers names,
// URLs, order and duplicates. An empty list gives an empty string.
std::string names(const std::vector<DownloadTarget>& targets) {
    std::string out;
    for (const auto& t : targets) out += (out.empty() ? "" : " ") + t.file_name + "<" + t.url + ">";
    return out;
}

// Directory iteration has no fixed order, hence the sort. Subfolders are listed by name but not
// entered, so a stray folder or leftover temporary file shows up in a comparison. A missing folder
// throws, which means callers also check that the folder was created.
std::vector<std::string> folder_listing(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Static families give one latin file per weight in the order of the metadata, so 700 stays ahead
// of 300, and a repeated weight is kept twice. Only a literal true under "variable" selects the
// single variable file: an object or the string "yes" does not. An empty weight list, broken JSON
// and 200 nested arrays all end in the single weight 400 target.
TEST(FontsourceFileList, MetadataTable) {
    const std::string cdn = "https://cdn.jsdelivr.net/fontsource/fonts/";
    struct {
        const char* id;
        int status;
        std::string metadata;
        std::string targets;
    } const cases[] = {
        {"fs-static", 200, R"({"weights":[700,300],"variable":{"wght":{"min":100}}})",
         "Fam-Ily-700.ttf<" + cdn + "fs-static@latest/latin-700-normal.ttf> Fam-Ily-300.ttf<" + cdn +
             "fs-static@latest/latin-300-normal.ttf>"},
        {"fs-variable", 200, R"({"weights":[400,700],"variable":true})",
         "Fam-Ily-variable.ttf<" + cdn + "fs-variable@latest/standard-400.ttf>"},
        {"fs-twice", 200, R"({"weights":[400,400]})",
         "Fam-Ily-400.ttf<" + cdn + "fs-twice@latest/latin-400-normal.ttf> Fam-Ily-400.ttf<" + cdn +
             "fs-twice@latest/latin-400-normal.ttf>"},
        {"fs-odd", 200, R"({"weights":[-1,"7",1.5,4294967696,null],"variable":"yes"})",
         "Fam-Ily-400.ttf<" + cdn + "fs-odd@latest/latin-400-normal.ttf>"},
        {"fs-none", 200, R"({"weights":[]})", "Fam-Ily-400.ttf<" + cdn + "fs-none@latest/latin-400-normal.ttf>"},
        {"fs-garbage", 200, "{weights", "Fam-Ily-400.ttf<" + cdn + "fs-garbage@latest/latin-400-normal.ttf>"},
        {"fs-deep", 200, std::string(200, '[') + std::string(200, ']'),
         "Fam-Ily-400.ttf<" + cdn + "fs-deep@latest/latin-400-normal.ttf>"},
    };
    // Each case has its own id and therefore its own route, so all answers can be registered up
    // front without replacing one another.
    for (const auto& c : cases) {
        shared_rig().set({.host = kApi, .path = std::string("/v1/fonts/") + c.id, .status = c.status, .body = c.metadata});
    }
    DebugLog log;
    for (const auto& c : cases) {
        EXPECT_EQ(names(fontsource_file_list(c.id, "Fam Ily", shared_rig().transport())), c.targets) << c.id;
    }
    // Malformed metadata that arrives with status 200 falls back silently. The record belongs to a
    // failed fetch, which the next test covers.
    EXPECT_EQ(log.text().find("fontsource metadata for"), std::string::npos) << "readable answers log nothing";
}

// A failed fetch is not reported to the caller: the function returns a plain list, here the weight
// 400 guess, and the log is the one place where the 503 can be seen.
TEST(FontsourceFileList, UnreachableMetadataGivesWeight400AndADebugRecord) {
    shared_rig().set({.host = kApi, .path = "/v1/fonts/fs-down", .status = 503});
    DebugLog log;
    auto targets = fontsource_file_list("fs-down", "Down", shared_rig().transport());
    EXPECT_EQ(names(targets), "Down-400.ttf<https://cdn.jsdelivr.net/fontsource/fonts/fs-down@latest/latin-400-normal.ttf>");
    // The closing newline is part of the match, so nothing may follow the URL in the record.
    // Whatever precedes the first bracket is left open.
    EXPECT_NE(log.text().find("[zelk_app_lib::commands::marketplace][DEBUG] fontsource metadata for fs-down failed: "
                              "download failed: HTTP status 503 from https://api.fontsource.org/v1/fonts/fs-down\n"),
              std::string::npos)
        << log.text();
}

// The weight in the file name comes from the @font-face rule, while the request itself asks for
// all nine weights from 100 to 900.
TEST(GoogleCssFileList, AsksTheStylesheetWithTheQueryFamily) {
    shared_rig().set({.host = kCss, .path = "/css2", .body = "@font-face { font-weight: 700; src: url(https://fonts.gstatic.com/s/n.ttf); }"});
    auto targets = google_css_file_list("Noto Sans JP", shared_rig().transport());
    ASSERT_TRUE(targets.ok()) << targets.error().display();
    EXPECT_EQ(names(targets.value()), "Noto-Sans-JP-700.ttf<https://fonts.gstatic.com/s/n.ttf>");
    // The route is registered under the bare path, and last_target returns the path together with
    // its query, which is what needs checking.
    EXPECT_EQ(shared_rig().stats(kCss, "/css2").last_target,
              "/css2?family=Noto+Sans+JP:wght@100;200;300;400;500;600;700;800;900");
    // Setting the same route again replaces its answer. A stylesheet that loads but names no font
    // file is an error here, unlike the Fontsource list with its weight 400 fallback.
    shared_rig().set({.host = kCss, .path = "/css2", .body = "/* nothing */"});
    auto none = google_css_file_list("Noto Sans JP", shared_rig().transport());
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().display(), "google: could not resolve any weights for Noto Sans JP");
}

// The family is percent-encoded as UTF-8 with spaces written as plus signs, so a real plus must
// become %2B: "C++ Mono" turns into "C%2B%2B+Mono". Left raw, an ampersand would end the family
// parameter and a hash would cut off the rest of the query. Two spaces stay two plus signs.
TEST(GoogleCssFileList, AwkwardFamiliesReachTheStylesheetWhole) {
    // One answer serves every case, since only the request is compared. It has to yield at least
    // one target, or the call would fail.
    shared_rig().set({.host = kCss, .path = "/css2", .body = "@font-face { src: url(https://fonts.gstatic.com/s/n.ttf); }"});
    struct {
        const char* family;
        const char* query_family;
    } const cases[] = {
        {"Black & White", "Black+%26+White"},
        {"No #1", "No+%231"},
        {"C++ Mono", "C%2B%2B+Mono"},
        {"Gill's Hand", "Gill%27s+Hand"},
        {"Zürich Grotesk", "Z%C3%BCrich+Grotesk"},
        {"Noto Sans 日本", "Noto+Sans+%E6%97%A5%E6%9C%AC"},
        {"Two  Spaces", "Two++Spaces"},
        {"a=b;c:d?e/f%", "a%3Db%3Bc%3Ad%3Fe%2Ff%25"},
    };
    for (const auto& c : cases) {
        auto targets = google_css_file_list(c.family, shared_rig().transport());
        ASSERT_TRUE(targets.ok()) << c.family << ": " << targets.error().display();
        EXPECT_EQ(shared_rig().stats(kCss, "/css2").last_target,
                  std::string("/css2?family=") + c.query_family + ":wght@100;200;300;400;500;600;700;800;900")
            << c.family;
    }
}

TEST(DownloadFilesToDir, LoopTable) {
    shared_rig().set({.host = kFiles, .path = "/dl/a.ttf", .body = "AAAA"});
    shared_rig().set({.host = kFiles, .path = "/dl/b.ttf", .body = "BBBB"});
    shared_rig().set({.host = kFiles, .path = "/dl/gone.ttf", .status = 404});
    const std::string a = "https://fonts.gstatic.com/dl/a.ttf", b = "https://fonts.gstatic.com/dl/b.ttf";
    // The path of `outside` is one that is served on the other host, so what sets this target
    // apart is its host.
    const std::string gone = "https://fonts.gstatic.com/dl/gone.ttf", outside = "https://files.example.org/dl/a.ttf";
    // The count is of completed downloads, not of distinct files: two targets with the same name
    // answer 2 and leave one file. A skipped target does not fail the call as long as another
    // succeeds; zero downloads is an error. The escaped bytes in its text are a UTF-8 em dash.
    struct {
        const char* label;
        std::vector<DownloadTarget> targets;
        std::string answer;  // count, or the error's display text
        std::vector<std::string> files;
    } const cases[] = {
        {"two files", {{a, "X-400.ttf"}, {b, "X-700.ttf"}}, "2", {"X-400.ttf", "X-700.ttf"}},
        {"one skipped", {{gone, "X-100.ttf"}, {b, "X-700.ttf"}}, "1", {"X-700.ttf"}},
        {"same name twice", {{a, "X-400.ttf"}, {b, "X-400.ttf"}}, "2", {"X-400.ttf"}},
        {"all fail", {{gone, "X-100.ttf"}, {outside, "X-200.ttf"}, {"not a url", "X-300.ttf"}},
         "downloaded 0 files \xE2\x80\x94 the source may be unreachable", {}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        // Neither level of this path exists yet, so the download has to create both. That holds
        // even when all targets fail, because the listing below would throw on a missing folder.
        auto dest = dir / "new" / "folder";
        auto count = download_files_to_dir(dest, c.targets, shared_rig().transport());
        EXPECT_EQ(count.ok() ? std::to_string(count.value()) : count.error().display(), c.answer) << c.label;
        EXPECT_EQ(folder_listing(dest), c.files) << c.label;
    }
}

// A failed download is skipped and the loop goes on, but a failed write ends it with an Io error.
// Traced through the four targets: X-100 gets a 404 and is skipped, X-400 is written, X-700
// collides with the folder of that name, and X-900 is not reached.
TEST(DownloadFilesToDir, SkipsAreDebugRecordsAndAFailedWriteStopsAtOnce) {
    shared_rig().set({.host = kFiles, .path = "/dl2/a.ttf", .body = "AAAA"});
    test::TempDir dir;
    std::filesystem::create_directories(dir / "X-700.ttf");  // nothing can be renamed over a folder
    DebugLog log;
    auto count = download_files_to_dir(dir.path(),
                                       {{"https://fonts.gstatic.com/dl2/missing.ttf", "X-100.ttf"},
                                        {"https://fonts.gstatic.com/dl2/a.ttf", "X-400.ttf"},
                                        {"https://fonts.gstatic.com/dl2/a.ttf", "X-700.ttf"},
                                        {"https://fonts.gstatic.com/dl2/a.ttf", "X-900.ttf"}},
                                       shared_rig().transport());
    ASSERT_FALSE(count.ok());
    EXPECT_EQ(count.error().kind, base::ErrorKind::Io) << count.error().display();
    // The file written before the failure stays, X-700.ttf is the folder made above, and no
    // temporary file is left beside them.
    EXPECT_EQ(folder_listing(dir.path()), (std::vector<std::string>{"X-400.ttf", "X-700.ttf"}));
    EXPECT_EQ(test::read_all(dir / "X-400.ttf"), "AAAA");
    EXPECT_NE(log.text().find("skipping X-100.ttf (https://fonts.gstatic.com/dl2/missing.ttf): download failed: "
                              "HTTP status 404 from https://fonts.gstatic.com/dl2/missing.ttf\n"),
              std::string::npos)
        << log.text();
}

// Runs one item against a fresh result list and returns its single entry by value, since the list
// is local. If nothing was recorded, at(0) throws instead of reading past the end.
BatchInstallResult run_item(const BatchInstallItem& item, const std::filesystem::path& dest) {
    BatchResults results;
    install_batch_item(item, dest, results, shared_rig().transport());
    EXPECT_EQ(results.results.size(), 1u);
    return results.results.at(0);
}

TEST(InstallBatchItem, SourcesTable) {
    shared_rig().set({.host = kApi, .path = "/v1/fonts/bt-fs", .body = R"({"weights":[400,700]})"});
    shared_rig().set({.host = kCdn, .path = "/fontsource/fonts/bt-fs@latest/latin-400-normal.ttf", .body = "r"});
    shared_rig().set({.host = kCdn, .path = "/fontsource/fonts/bt-fs@latest/latin-700-normal.ttf", .body = "b"});
    // Fontshare details carry the file URL themselves, so this source needs a route for the
    // details and another for the file they name.
    shared_rig().set({.host = kShare, .path = "/v1/fonts/bt-share",
                      .body = R"({"fonts":[{"styles":[{"file":"https://api.fontshare.com/f/s.woff2","weight":500}]}]})"});
    shared_rig().set({.host = kShare, .path = "/f/s.woff2", .body = "s"});
    // Source names are matched with case, so "Google" is refused. Browse-only sources have an
    // error of their own, and a failed details request passes its text on unchanged.
    struct {
        BatchInstallItem item;
        bool ok;
        std::uint64_t count;
        std::string error;
    } const cases[] = {
        {{"bt-fs", "Batch Fs", "fontsource"}, true, 2, ""},
        {{"bt-share", "Batch Share", "fontshare"}, true, 1, ""},
        {{"bt-fs", "Batch Fs", "Google"}, false, 0, "cannot install from source 'Google'"},
        {{"bt-fs", "Batch Fs", "velvetyne"}, false, 0, "browse-only source (opens in browser, not installable in batch)"},
        {{"bt-fs", "Batch Fs", "openfoundry"}, false, 0, "browse-only source (opens in browser, not installable in batch)"},
        {{"bt-none", "Batch None", "fontshare"}, false, 0,
         "download failed: HTTP status 404 from https://api.fontshare.com/v1/fonts/bt-none"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        auto r = run_item(c.item, dir.path());
        EXPECT_EQ(r.family, c.item.family);
        EXPECT_EQ(r.source, c.item.source);
        EXPECT_EQ(r.ok, c.ok) << c.item.source;
        EXPECT_EQ(r.count, c.count) << c.item.source;
        EXPECT_EQ(r.error, c.error) << c.item.source;
    }
}

// When the stylesheet request fails, the item's id is used to ask Fontsource, while the file name
// still comes from the family: "Gee Font" gives Gee-Font-400.ttf. The body "from fs" shows which
// source delivered it.
TEST(InstallBatchItem, GoogleFallsBackToFontsourceOnlyWhenTheStylesheetFails) {
    shared_rig().set({.host = kApi, .path = "/v1/fonts/bt-g", .body = R"({"weights":[400]})"});
    shared_rig().set({.host = kCdn, .path = "/fontsource/fonts/bt-g@latest/latin-400-normal.ttf", .body = "from fs"});
    shared_rig().set({.host = kCss, .path = "/css2", .status = 500});
    test::TempDir dir;
    auto fallback = run_item({"bt-g", "Gee Font", "google"}, dir.path());
    EXPECT_TRUE(fallback.ok) << fallback.error;
    EXPECT_EQ(test::read_all(dir / "Gee-Font-400.ttf"), "from fs");

    // Now the stylesheet loads, but the file it names has no route. The Fontsource routes still
    // answer, so a wrong fallback would succeed and be noticed.
    shared_rig().set({.host = kCss, .path = "/css2", .body = "@font-face { src: url(https://fonts.gstatic.com/bt/none.ttf); }"});
    test::TempDir dir2;
    auto no_files = run_item({"bt-g", "Gee Font", "google"}, dir2.path());
    EXPECT_FALSE(no_files.ok);
    EXPECT_EQ(no_files.error, "downloaded 0 files \xE2\x80\x94 the source may be unreachable");
}

// The family text ends up in a file name, so each dot, slash and backslash becomes one hyphen.
// "../../" gives six hyphens, then x, then four for "/..\", then y.
TEST(InstallBatchItem, BuiltNamesStayInTheFolder) {
    shared_rig().set({.host = kApi, .path = "/v1/fonts/bt-evil", .body = R"({"weights":[400]})"});
    shared_rig().set({.host = kCdn, .path = "/fontsource/fonts/bt-evil@latest/latin-400-normal.ttf", .body = "e"});
    test::TempDir dir;
    auto dest = dir / "dest";
    auto r = run_item({"bt-evil", "../../x/..\\y", "fontsource"}, dest);
    EXPECT_TRUE(r.ok) << r.error;
    // Listing the parent as well shows that nothing was written one level above the destination.
    EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"dest"});
    EXPECT_EQ(folder_listing(dest), std::vector<std::string>{"------x----y-400.ttf"});
}

TEST(InstallBatchItem, TwoItemsOfOneFamilyLeaveOneWholeFile) {
    constexpr std::uint64_t kSize = 3 * 1024 * 1024;
    shared_rig().set({.host = kApi, .path = "/v1/fonts/bt-same", .body = R"({"weights":[400]})"});
    // The large body and the delay make it likely that both downloads of the same file name are in
    // progress together.
    shared_rig().set({.host = kCdn, .path = "/fontsource/fonts/bt-same@latest/latin-400-normal.ttf",
                      .stream_bytes = kSize, .delay_ms = 200});
    test::TempDir dir;
    // Both threads add to this one object with no lock here, so install_batch_item has to do the
    // locking itself. The test reads the results only after the joins.
    BatchResults results;
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&] {
            install_batch_item({"bt-same", "Same", "fontsource"}, dir.path(), results, shared_rig().transport());
        });
    }
    // Joining comes before any ASSERT, because an early return with a running thread would end the
    // process in the std::thread destructor. The lambdas also hold references to locals of this
    // function.
    for (auto& t : threads) t.join();
    ASSERT_EQ(results.results.size(), 2u);
    for (const auto& r : results.results) EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(folder_listing(dir.path()), std::vector<std::string>{"Same-400.ttf"});
    // The full size shows that the surviving file was not cut short by the other writer.
    EXPECT_EQ(std::filesystem::file_size(dir / "Same-400.ttf"), kSize);
}

}  // namespace
}  // namespace zelk::commands::marketplace
