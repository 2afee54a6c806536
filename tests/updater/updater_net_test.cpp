/*
 * Runs the updater end to end against a local HTTPS rig: a test registers routes for a manifest
 * and perhaps a package, builds an Updater for a throw-away program file, then calls check and,
 * for installs, download_and_install. The rig is shared by the tests, so they use distinct
 * manifest paths and request counts stay readable. Besides answers and error texts, the install
 * tests look at the program file itself, which must hold its old content after a refused update.
 */
#include "updater/updater.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/bounded_json.h"
#include "signing_key.h"
#include "support/files.h"
#include "support/https_rig.h"
#include "support/temp_dir.h"

namespace zelk::updater {
namespace {

namespace fs = std::filesystem;
using test::RigRoute;
using test::shared_rig;

// The maker's host in these tests: outside the font-download allow-list, like the real one.
const std::string kHost(test::kOutsideHost);

std::string url(const std::string& path) { return test::HttpsRig::url(kHost, path); }

// A fixture that cannot be read as JSON has no value to return, so this suits only files that are
// expected to parse.
Json fixture(const char* name) {
    return base::parse_json_bounded<Json>(test::read_all(fs::path(ZELK_TEST_FIXTURES) / "updater" / name)).value();
}

// Builds a complete manifest that by default points at /pkg/zelk with a placeholder signature.
// That is enough for tests of check, but an install that should succeed needs a real signature
// passed in.
Json manifest(const std::string& version, const std::string& package_url = url("/pkg/zelk"),
              const std::string& signature = "c2ln") {
    Json m = {{"version", version}, {"notes", "notes"}, {"pub_date", "2026-12-01T12:00:00Z"}};
    m["platforms"]["linux-x86_64"] = {{"url", package_url}, {"signature", signature}};
    return m;
}

// The folder is declared before the path because exe is derived from dir. It starts with the
// program as its only file, which lets the install test spot leftovers by listing it.
struct Program {
    test::TempDir dir;
    fs::path exe = dir / "zelk";
    Program() { test::write_file(exe, "old program"); }
};

// The running version is 1.1.0 throughout, so a manifest for 1.2.0 is an offer while 1.1.0 and
// 1.1.0-rc.2 are not. The transport is taken by value, so a caller can pass the same one to
// several updaters.
Updater make_updater(const std::string& endpoint, const std::string& pubkey, const fs::path& exe,
                     security::Transport transport = shared_rig().transport()) {
    Json config = {{"active", true}, {"dialog", false}, {"endpoints", {endpoint}}, {"pubkey", pubkey}};
    auto settings = read_updater_settings(config, "1.1.0", exe);
    // EXPECT is used because ASSERT needs a function returning void.
    EXPECT_TRUE(settings.ok()) << settings.error().display();
    return Updater(std::move(settings).value(), std::move(transport));
}

// Puts both outcomes into one string: a successful check without an update gives "null", an update
// gives its JSON, and a failure gives its error text.
std::string answer_text(const Result<Json>& r) { return r.ok() ? r->dump() : "error: " + r.error().display(); }

TEST(UpdateCheck, AnswersPerManifest) {
    test::SigningKey signer;
    Program program;
    auto no_platform = manifest("1.2.0");
    // Moves the complete Linux entry under a Windows key, so the missing platform is the only
    // reason left to refuse the manifest.
    no_platform["platforms"] = {{"windows-x86_64", no_platform["platforms"]["linux-x86_64"]}};
    struct {
        const char* label;
        RigRoute route;
        std::string answer;  // "null", or the start of "error: " and the error text
    } const cases[] = {
        {"same version", {.path = "/api/same.json", .body = manifest("1.1.0").dump()}, "null"},
        {"older version", {.path = "/api/older.json", .body = manifest("1.0.9").dump()}, "null"},
        {"pre-release of this version", {.path = "/api/pre.json", .body = manifest("1.1.0-rc.2").dump()}, "null"},
        {"http package", {.path = "/api/http.json", .body = manifest("1.2.0", "http://" + kHost + "/pkg/zelk").dump()},
         "error: refused update package URL http://" + kHost + "/pkg/zelk: only https is allowed"},
        {"redirect to http", {.path = "/api/moved.json", .status = 302, .redirect = "http://" + kHost + "/api/same.json"},
         "error: update check failed: refused http://" + kHost + "/api/same.json: only https is allowed"},
        {"https redirect followed", {.path = "/api/hop.json", .status = 301, .redirect = "/api/same.json"}, "null"},
        {"redirect loop", {.path = "/api/loop.json", .status = 302, .redirect = "/api/loop.json"},
         "error: update check failed: too many redirects (more than 10) from " + url("/api/loop.json")},
        {"malformed JSON", {.path = "/api/broken.json", .body = "{\"version\": \"1.2.0\","},
         "error: malformed update manifest: "},
        {"not a version", {.path = "/api/badversion.json", .body = manifest("1.2").dump()},
         "error: malformed update manifest: \"1.2\" is not a semantic version"},
        {"no notes", {.path = "/api/nonotes.json", .body = [] { auto m = manifest("1.2.0"); m.erase("notes"); return m.dump(); }()},
         "error: malformed update manifest: \"notes\" is missing or not a text"},
        {"missing platform entry", {.path = "/api/noplatform.json", .body = no_platform.dump()},
         "error: the update manifest has no package for linux-x86_64"},
        {"unsigned", {.path = "/api/unsigned.json", .body = manifest("1.2.0", url("/pkg/zelk"), "").dump()},
         "error: malformed update manifest: platform linux-x86_64: \"signature\" is missing or not a text"},
        {"body over the cap", {.path = "/api/huge.json", .stream_bytes = kManifestMaxBytes + 1},
         "error: update check failed: the manifest is larger than 1024 KiB"},
        {"server error", {.path = "/api/500.json", .status = 500},
         "error: update check failed: HTTP status 500 from " + url("/api/500.json")},
    };
    // The table leaves the host out, so each route is copied and completed here. All routes are
    // registered before the first check because some cases lead to another one's path:
    // /api/hop.json must end at /api/same.json to answer "null".
    for (const auto& c : cases) {
        auto route = c.route;
        route.host = kHost;
        shared_rig().set(route);
    }
    for (const auto& c : cases) {
        auto updater = make_updater(url(c.route.path), signer.pubkey_config(), program.exe);
        // Comparing only the start leaves the parser's details open in the malformed JSON case.
        // The oversized body is one byte above kManifestMaxBytes, the smallest size that has to be
        // refused.
        EXPECT_THAT(answer_text(updater.check()), testing::StartsWith(c.answer)) << c.label;
    }
}

TEST(UpdateCheck, ANewerVersionAnswersWhatTheFrontEndReads) {
    test::SigningKey signer;
    Program program;
    shared_rig().set({.host = kHost, .path = "/api/latest.json", .body = fixture("latest.json").dump()});
    auto updater = make_updater(url("/api/latest.json"), signer.pubkey_config(), program.exe);
    auto answer = updater.check();
    // Success is asserted first because the next check dereferences the answer; it then compares
    // the whole JSON value, so an added or missing member fails the test too.
    ASSERT_TRUE(answer.ok()) << answer.error().display();
    // The front end's fake updater answers with this same file.
    EXPECT_EQ(*answer, fixture("check_answer.json"));
}

TEST(UpdateCheck, RefusesAPlainHttpEndpointWithoutAsking) {
    test::SigningKey signer;
    Program program;
    // The route holds a manifest that would be an offer, so a request that got through would be
    // counted.
    shared_rig().set({.host = kHost, .path = "/api/plain.json", .body = manifest("1.2.0").dump()});
    auto updater = make_updater("http://" + kHost + "/api/plain.json", signer.pubkey_config(), program.exe);
    EXPECT_EQ(answer_text(updater.check()),
              "error: update check failed: refused http://" + kHost + "/api/plain.json: only https is allowed");
    // The error text alone could also come from a refusal after the request; the zero count shows
    // that nothing was asked.
    EXPECT_EQ(shared_rig().stats(kHost, "/api/plain.json").count, 0);
}

// A network that swallows packets: only the time limits end the calls.
TEST(UpdateCheck, AServerThatNeverAnswersEndsInAnErrorText) {
    test::SigningKey signer;
    Program program;
    security::Transport transport = shared_rig().transport();
    // The 1 second total is shorter than both the connect limit and the 5 second stall, so it is
    // the limit that ends these calls.
    transport.limits = security::TimeLimits{.connect = std::chrono::seconds(2), .total = std::chrono::seconds(1),
                                            .low_speed_bytes = 0};
    shared_rig().set({.host = kHost, .path = "/api/silent.json", .stall_seconds = 5});
    auto checker = make_updater(url("/api/silent.json"), signer.pubkey_config(), program.exe, transport);
    EXPECT_THAT(answer_text(checker.check()), testing::HasSubstr("timed out"));

    // Here the manifest is answered at once and only the package stalls, so check succeeds and the
    // time limit strikes during the download.
    shared_rig().set({.host = kHost, .path = "/api/stalls.json", .body = manifest("1.2.0", url("/pkg/silent")).dump()});
    shared_rig().set({.host = kHost, .path = "/pkg/silent", .stall_seconds = 5});
    auto installer = make_updater(url("/api/stalls.json"), signer.pubkey_config(), program.exe, transport);
    ASSERT_TRUE(installer.check().ok());
    auto installed = installer.download_and_install();
    ASSERT_FALSE(installed.ok());
    EXPECT_THAT(installed.error().display(), testing::HasSubstr("timed out"));
    EXPECT_EQ(test::read_all(program.exe), "old program");
}

TEST(UpdateInstall, DownloadsVerifiesAndReplacesTheProgram) {
    // Both keys sign the same package bytes, so the first case differs from the good one only in
    // who signed.
    test::SigningKey maker, other;
    Program program;
    test::TempDir served;
    auto package = served / "zelk-1.2.0";
    test::write_file(package, "new program");
    const std::string good = maker.sign(package);
    // The good case has to stay last: all cases share one program file, and the refused ones
    // expect it to hold "old program" still.
    struct {
        const char* label;
        std::string package_path;
        std::string signature;
        std::string error;  // empty: installed
    } const cases[] = {
        {"signed by another key", "/pkg/zelk", other.sign(package), "the update was signed with key "},
        {"redirected to http", "/pkg/moved", good, "update download failed: refused http://"},
        {"missing package", "/pkg/none", good, "update download failed: HTTP status 404 from "},
        {"good", "/pkg/zelk", good, ""},
    };
    shared_rig().set({.host = kHost, .path = "/pkg/zelk", .body_file = package.string()});
    // The redirect points at the real package over plain http, so the scheme alone is the reason
    // to refuse it.
    shared_rig().set({.host = kHost, .path = "/pkg/moved", .status = 302, .redirect = "http://" + kHost + "/pkg/zelk"});
    shared_rig().set({.host = kHost, .path = "/pkg/none", .status = 404});
    for (const auto& c : cases) {
        // The manifest path is set again on each turn so that it names this case's package and
        // signature.
        shared_rig().set({.host = kHost, .path = "/api/install.json",
                          .body = manifest("1.2.0", url(c.package_path), c.signature).dump()});
        auto updater = make_updater(url("/api/install.json"), maker.pubkey_config(), program.exe);
        // The check must succeed in every case, even with the wrong key's signature, because these
        // errors belong to the download step.
        ASSERT_TRUE(updater.check().ok()) << c.label;
        auto installed = updater.download_and_install();
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(program.dir.path())) left.push_back(e.path().filename().string());
        // The program must be the only file left after success and failure alike, so a partial
        // download or backup left beside it fails the test.
        EXPECT_EQ(left, std::vector<std::string>{"zelk"}) << c.label;
        if (c.error.empty()) {
            ASSERT_TRUE(installed.ok()) << c.label << ": " << installed.error().display();
            EXPECT_EQ(test::read_all(program.exe), "new program");
            continue;
        }
        ASSERT_FALSE(installed.ok()) << c.label;
        EXPECT_THAT(installed.error().display(), testing::StartsWith(c.error)) << c.label;
        EXPECT_EQ(test::read_all(program.exe), "old program") << c.label;
    }
}

TEST(UpdateInstall, NothingIsInstalledWithoutAnOfferedUpdate) {
    test::SigningKey signer;
    Program program;
    // The offered version equals the running one, and /pkg/never has no route of its own here; its
    // request count shows whether a download was tried.
    shared_rig().set({.host = kHost, .path = "/api/current.json", .body = manifest("1.1.0", url("/pkg/never")).dump()});
    auto updater = make_updater(url("/api/current.json"), signer.pubkey_config(), program.exe);
    // Called before any check, so there is no offer yet.
    auto before = updater.download_and_install();
    ASSERT_FALSE(before.ok());
    EXPECT_EQ(before.error().display(), "no update to download: check for updates first");
    ASSERT_EQ(answer_text(updater.check()), "null");
    // A check that answered "null" must not leave anything to download either.
    EXPECT_FALSE(updater.download_and_install().ok());
    // Installing is a step of its own that needs a finished download, hence the different message.
    EXPECT_EQ(updater.install().error().display(), "no update to install: download it first");
    EXPECT_EQ(shared_rig().stats(kHost, "/pkg/never").count, 0);
}

}  // namespace
}  // namespace zelk::updater
