// The marketplace install commands through the real dispatcher, with the rig standing in for
// the font services.
#include <gtest/gtest.h>

#include <stdexcept>

#include "commands/marketplace/install.h"
#include "platform/write_places.h"
#include "support/files.h"
#include "support/https_rig.h"
#include "support/library_fixture.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;
using test::shared_rig;

using test::kApi;
using test::kCdn;
using test::kCss;
using test::kFiles;
using test::kShare;

// The rig answers by exact path, so this must equal what the command requests: spaces in the
// family as plus signs, and all nine weights.
std::string css_path(const std::string& query_family) {
    return "/css2?family=" + query_family + ":wght@100;200;300;400;500;600;700;800;900";
}

// A Fontsource family of static weights, each file's body naming its id and weight.
void fontsource_family(const std::string& id, std::vector<int> weights, int delay_ms = 0) {
    Json list = Json::array();
    for (int w : weights) {
        list.push_back(w);
        // The body, such as ins-link/300, lets a test tell from a saved file which download filled
        // it.
        shared_rig().set({.host = kCdn, .path = "/fontsource/fonts/" + id + "@latest/latin-" + std::to_string(w) + "-normal.ttf",
                          .body = id + "/" + std::to_string(w), .delay_ms = delay_ms});
    }
    // The family's metadata lists the same weights, from which the install learns which files to
    // fetch. The delay applies to this answer as well as to the files.
    shared_rig().set({.host = kApi, .path = "/v1/fonts/" + id, .body = Json{{"weights", list}}.dump(), .delay_ms = delay_ms});
}

// The rig is shared between tests, so its counts run on. Tests that count requests use font ids of
// their own to keep the numbers apart.
int requests(const char* host, const std::string& path) { return shared_rig().stats(host, path).count; }

// Maps file names to contents. Comparing the whole map also catches files that should not be
// there, such as a leftover partial download.
std::map<std::string, std::string> folder(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out[e.path().filename().string()] = test::read_all(e.path());
    return out;
}

// A library whose downloads go to the rig, with an existing folder to install into. The vault path
// is initialised before the constructor body runs, although it is declared last.
struct Market : test::LibraryFixture {
    Market() {
        state.app.transport = shared_rig().transport();
        fs::create_directories(vault);
    }
    // For installs that must succeed; the answer comes back parsed.
    Json install(const std::string& source, const std::string& id, const std::string& family, const fs::path& dest) {
        return ok("marketplace_install",
                  Json{{"source", source}, {"id", id}, {"family", family}, {"destDir", dest.string()}}.dump());
    }
    // For installs that must fail. The family is fixed as Fam, which is the name that appears in
    // messages, and the destination stays a string so that relative paths pass through unchanged.
    std::string refused(const std::string& source, const std::string& id, const std::string& dest) {
        return fails("marketplace_install",
                     Json{{"source", source}, {"id", id}, {"family", "Fam"}, {"destDir", dest}}.dump());
    }
    fs::path vault = dir / "vault";
};

TEST(MarketplaceInstall, FontshareStylesBecomeNamedFiles) {
    const std::string f = "https://api.fontshare.com/fi/";
    // Five styles, of which the second has no file and is skipped, leaving a count of 4. The
    // others probe odd values: the weights 400.5 and "700" both end up as 400 in the file name,
    // and isItalic given as the text "true" does not make a style italic.
    shared_rig().set({.host = kShare, .path = "/v1/fonts/ins-share", .body = Json{{"fonts", Json::array({Json{{"styles", Json::array({
        Json{{"file", f + "a.woff2"}, {"weight", 400}, {"isItalic", false}},
        Json{{"weight", 900}, {"isItalic", true}},
        Json{{"file", f + "b.ttf"}, {"weight", 400.5}, {"isItalic", "true"}},
        Json{{"file", f + "c.otf"}, {"weight", "700"}, {"isItalic", true}},
        Json{{"file", f + "noext"}, {"weight", 300}, {"isItalic", true}},
    })}}})}}.dump()});
    for (const char* name : {"a.woff2", "b.ttf", "c.otf", "noext"}) {
        shared_rig().set({.host = kShare, .path = std::string("/fi/") + name, .body = std::string("bytes of ") + name});
    }
    Market m;
    EXPECT_EQ(m.install("fontshare", "ins-share", "Open Sans", m.vault).dump(), R"({"kind":"installed","count":4})");
    // The space in the family becomes a hyphen, and a file without an extension is saved as woff2.
    // The first two share weight and style, so only their extensions keep them apart.
    EXPECT_EQ(folder(m.vault), (std::map<std::string, std::string>{{"Open-Sans-400-normal.woff2", "bytes of a.woff2"},
                                                                    {"Open-Sans-400-normal.ttf", "bytes of b.ttf"},
                                                                    {"Open-Sans-400-italic.otf", "bytes of c.otf"},
                                                                    {"Open-Sans-300-italic.woff2", "bytes of noext"}}));

    // An empty file address counts like a missing one. With no style left, the install fails
    // instead of reporting a count of 0.
    shared_rig().set({.host = kShare, .path = "/v1/fonts/ins-blank", .body = R"({"fonts":[{"styles":[{"file":"","weight":400}]}]})"});
    EXPECT_EQ(m.refused("fontshare", "ins-blank", m.vault.string()), "fontshare: no downloadable styles for Fam");
}

TEST(MarketplaceInstall, GoogleFromTheStylesheetOrElseFontsource) {
    // One address is bare and the other quoted, and both forms have to be read. The weight in the
    // file name comes from the font-face block.
    shared_rig().set({.host = kCss, .path = css_path("Ins+Css"),
                      .body = "@font-face { font-weight: 400; src: url(https://fonts.gstatic.com/ins/r.ttf); }\n"
                              "@font-face { font-weight: 700; src: url('https://fonts.gstatic.com/ins/b.woff2'); }"});
    shared_rig().set({.host = kFiles, .path = "/ins/r.ttf", .body = "regular"});
    shared_rig().set({.host = kFiles, .path = "/ins/b.woff2", .body = "bold"});
    // With the stylesheet refused, the family has to come from Fontsource, under the id and not
    // the family name.
    shared_rig().set({.host = kCss, .path = css_path("Ins+Gone"), .status = 503});
    fontsource_family("ins-gone", {400});
    Market m;
    EXPECT_EQ(m.install("google", "ins-css", "Ins Css", m.vault)["count"], 2);
    EXPECT_EQ(m.install("google", "ins-gone", "Ins Gone", m.vault)["count"], 1);
    EXPECT_EQ(folder(m.vault), (std::map<std::string, std::string>{
                                   {"Ins-Css-400.ttf", "regular"}, {"Ins-Css-700.woff2", "bold"}, {"Ins-Gone-400.ttf", "ins-gone/400"}}));
    EXPECT_EQ(requests(kApi, "/v1/fonts/ins-css"), 0) << "a readable stylesheet needs no fallback";

    // Here both sources fail. Nothing was downloaded, so the answer is an error and not an install
    // of 0 files.
    shared_rig().set({.host = kCss, .path = css_path("Ins+Dark"), .status = 503});
    shared_rig().set({.host = kApi, .path = "/v1/fonts/ins-dark", .status = 503});
    EXPECT_EQ(m.refused("google", "ins-dark", m.vault.string()), "downloaded 0 files \xE2\x80\x94 the source may be unreachable");
}

TEST(MarketplaceInstall, FontsourceThroughALinkedFolderLandsInTheCanonicalOne) {
    fontsource_family("ins-link", {300, 700});
    Market m;
    // The destination is given as a link to the vault, so the command has to resolve it before
    // writing.
    fs::create_directory_symlink(m.vault, m.dir / "link");
    EXPECT_EQ(m.install("fontsource", "ins-link", "Ins Link", m.dir / "link")["count"], 2);
    // The link itself must survive and not be replaced by a real folder, while the files appear in
    // its target.
    EXPECT_TRUE(fs::is_symlink(m.dir / "link"));
    EXPECT_EQ(folder(m.vault), (std::map<std::string, std::string>{{"Ins-Link-300.ttf", "ins-link/300"},
                                                                    {"Ins-Link-700.ttf", "ins-link/700"}}));
}

TEST(MarketplaceInstall, BrowseAnswersWriteNothing) {
    // For these sources the command only answers with a page to open. The id goes into the address
    // for the first two, and the commercial source has none to give.
    struct {
        const char* source;
        const char* id;
        const char* answer;
    } const cases[] = {
        {"velvetyne", "xyz", R"({"kind":"browse","url":"https://github.com/velvetyne/xyz/releases"})"},
        {"iconify", "mdi", R"({"kind":"browse","url":"https://icon-sets.iconify.design/mdi/"})"},
        {"commercial", "roboto-flex2", R"({"kind":"browse","url":""})"},
    };
    Market m;
    for (const auto& c : cases) EXPECT_EQ(m.install(c.source, c.id, "Fam", m.vault).dump(), c.answer) << c.source;
    EXPECT_TRUE(fs::is_empty(m.vault));
}

TEST(MarketplaceInstall, RefusalsComeBeforeAnyRequest) {
    // This family is fully served, so an install would work if it got that far. The request counts
    // of 0 below therefore show that the refusal came first.
    fontsource_family("ref-ok", {400});
    Market m;
    const std::string vault = m.vault.string();
    struct {
        const char* source;
        std::string id;
        std::string dest;
        std::string answer;
    } const cases[] = {
        {"fontsource", "Roboto-Flex2", vault, "invalid font id: Roboto-Flex2 (only lowercase letters, digits, and hyphens allowed)"},
        {"fontsource", "open_sans", vault, "invalid font id: open_sans (only lowercase letters, digits, and hyphens allowed)"},
        {"fontsource", "a.b", vault, "invalid font id: a.b (only lowercase letters, digits, and hyphens allowed)"},
        {"fontsource", "", vault, "invalid font id:  (only lowercase letters, digits, and hyphens allowed)"},
        {"fontsource", "ref-ok", "vault/fonts", "path must be absolute"},
        {"fontsource", "ref-ok", vault + "/missing/fonts", "parent directory does not exist"},
        {"fontsource", "ref-ok", "/dev/zelk-fonts", "refused write to system path: /dev/zelk-fonts"},
        {"Google", "ref-ok", vault, "cannot install from source 'Google'"},
        {"openfoundry", "ref-ok", vault, "cannot install from source 'openfoundry'"},
    };
    for (const auto& c : cases) EXPECT_EQ(m.refused(c.source, c.id, c.dest), c.answer) << c.id << " " << c.dest;
    EXPECT_EQ(requests(kApi, "/v1/fonts/ref-ok"), 0);
    EXPECT_EQ(requests(kCdn, "/fontsource/fonts/ref-ok@latest/latin-400-normal.ttf"), 0);
    EXPECT_TRUE(fs::is_empty(m.vault));
}

// Builds an item in its object form; tests that need another form write it out themselves.
Json item(const std::string& source, const std::string& id, const std::string& family) {
    return Json{{"source", source}, {"id", id}, {"family", family}};
}

TEST(MarketplaceInstallBatch, RowsSortedByFamilyBytes) {
    fontsource_family("bat-abel", {400});
    fontsource_family("bat-zilla", {400, 700});
    fontsource_family("bat-lower", {500});
    Market m;
    // Items may be objects or arrays. An array is read by position as source, id, family; in an
    // object the keys may come in any order, and the unknown key extra is ignored.
    Json items = Json::array({item("fontsource", "bat-lower", "abel"), Json::array({"fontsource", "bat-zilla", "Zilla Slab"}),
                              Json{{"family", "Abel"}, {"extra", 1}, {"id", "bat-abel"}, {"source", "fontsource"}},
                              item("velvetyne", "bat-v", "Mono"), item("Google", "bat-g", "Caps")});
    auto rows = m.ok("marketplace_install_batch", Json{{"items", items}, {"destDir", m.vault.string()}}.dump());
    const char* browse = "browse-only source (opens in browser, not installable in batch)";
    // Rows follow the family bytes, not the order of the items, so lower-case abel comes after
    // Zilla Slab. An item that cannot be installed gets a row with its error, and the others still
    // go ahead.
    EXPECT_EQ(rows, Json::parse(Json::array({
                  Json{{"family", "Abel"}, {"source", "fontsource"}, {"ok", true}, {"count", 1}, {"error", ""}},
                  Json{{"family", "Caps"}, {"source", "Google"}, {"ok", false}, {"count", 0}, {"error", "cannot install from source 'Google'"}},
                  Json{{"family", "Mono"}, {"source", "velvetyne"}, {"ok", false}, {"count", 0}, {"error", browse}},
                  Json{{"family", "Zilla Slab"}, {"source", "fontsource"}, {"ok", true}, {"count", 2}, {"error", ""}},
                  Json{{"family", "abel"}, {"source", "fontsource"}, {"ok", true}, {"count", 1}, {"error", ""}},
              }).dump()));
    EXPECT_EQ(rows.dump().substr(0, 30), R"([{"family":"Abel","source":"fo)") << "keys in declaration order";
    // Abel gives one file, Zilla Slab two and abel one; the failed items add none.
    EXPECT_EQ(folder(m.vault).size(), 4u);
}

TEST(MarketplaceInstallBatch, EmptyBatchCreatesTheFolder) {
    Market m;
    // The new folder's parent exists, which is what the path check asks for. The folder is then
    // made even though there is nothing to put in it.
    EXPECT_EQ(m.ok("marketplace_install_batch", Json{{"items", Json::array()}, {"destDir", (m.vault / "new").string()}}.dump()),
              Json::array());
    EXPECT_TRUE(fs::is_directory(m.vault / "new"));
}

TEST(MarketplaceInstallBatch, OneInvalidIdStopsEveryItem) {
    fontsource_family("bat-first", {400});
    Market m;
    // The valid item stands first on purpose: its download would already have begun if ids were
    // checked one at a time along the way.
    Json items = Json::array({item("fontsource", "bat-first", "First"), item("fontsource", "Bad_Id", "Bad")});
    EXPECT_EQ(m.fails("marketplace_install_batch", Json{{"items", items}, {"destDir", (m.vault / "new").string()}}.dump()),
              "invalid font id: Bad_Id (only lowercase letters, digits, and hyphens allowed)");
    EXPECT_EQ(requests(kApi, "/v1/fonts/bat-first"), 0);
    // The folder is made before the ids are checked, so it exists, empty, after the refusal.
    EXPECT_TRUE(fs::is_directory(m.vault / "new"));
    EXPECT_TRUE(fs::is_empty(m.vault / "new"));
}

TEST(MarketplaceInstallBatch, MalformedItemsAreRefusedByTheReader) {
    // Each reason comes from reading the items argument, so the whole call fails and no rows are
    // returned. An array must have exactly three elements, as there are no keys to tell which one
    // is missing.
    struct {
        Json item;
        const char* reason;
    } const cases[] = {
        {Json{{"source", "fontsource"}, {"id", "x"}}, "missing field `family`"},
        {Json{{"id", "x"}, {"family", "F"}}, "missing field `source`"},
        {Json{{"source", "fontsource"}, {"id", 7}, {"family", "F"}}, "invalid type: integer `7`, expected a string"},
        {Json::array({"fontsource", "x"}), "invalid length 2, expected struct BatchInstallItem with 3 elements"},
        {Json("fontsource"), "invalid type: string \"fontsource\", expected struct BatchInstallItem"},
    };
    Market m;
    for (const auto& c : cases) {
        EXPECT_EQ(m.fails("marketplace_install_batch",
                          Json{{"items", Json::array({c.item})}, {"destDir", m.vault.string()}}.dump()),
                  std::string("invalid args `items` for command `marketplace_install_batch`: ") + c.reason)
            << c.item.dump();
    }
}

// The payload's document would keep one of two equal keys, so the repeat is refused as the
// payload is read, before the folder is made or any request leaves.
TEST(MarketplaceInstallBatch, AKeyRepeatedInAnItemRefusesTheCall) {
    fontsource_family("bat-twice", {400});
    test::TempDir dir;
    // Runs the command-line program, so the payload travels as raw text with its repeated key
    // intact. The certificate file and the connect-to pairs send its requests to the rig, where
    // they can be counted.
    std::vector<std::string> argv = {ZELK_CLI_PATH, "--data-dir", dir.path().string(), "--cacert",
                                     shared_rig().ca_file().string()};
    for (const auto& pair : shared_rig().connect_to()) argv.insert(argv.end(), {"--connect-to", pair});
    // Dumping the path as JSON adds the quotes and any escapes, so it can be pasted into the
    // payload text.
    const std::string dest = Json((dir / "vault").string()).dump();
    struct {
        const char* item;
        const char* field;
    } const cases[] = {
        {R"({"source":"fontsource","id":"bat-twice","family":"Twice","source":"fontsource"})", "source"},
        {R"({"source":"fontsource","id":"bat-twice","id":"bat-twice","family":"Twice"})", "id"},
        {R"(["fontsource","bat-twice","Twice"],{"family":"A","source":"fontsource","id":"x","family":"B"})", "family"},
    };
    for (const auto& c : cases) {
        auto args = argv;
        args.insert(args.end(), {"invoke", "marketplace_install_batch",
                                 std::string(R"({"items":[)") + c.item + R"(],"destDir":)" + dest + "}"});
        // Home and data folders point into the temporary folder, which keeps the run away from the
        // user's own files.
        auto r = test::run_process(args, {{"HOME", (dir / "home").string()}, {"XDG_DATA_HOME", (dir / "data").string()}});
        EXPECT_EQ(r.exit_code, 1) << c.item;
        EXPECT_EQ(r.err, "invalid JSON payload: serialization error: duplicate field `" + std::string(c.field) + "`\n");
    }
    // The refusal came before the destination was made, unlike an invalid id, which leaves an
    // empty folder behind.
    EXPECT_FALSE(fs::exists(dir / "vault"));
    EXPECT_EQ(requests(kApi, "/v1/fonts/bat-twice"), 0);
}

TEST(MarketplaceInstallBatch, TwoHundredItemsOnABoundedPool) {
    // The 20 ms delay keeps requests open long enough to overlap; without it the concurrency
    // figures below could come out as 1 by chance.
    fontsource_family("bat-pool", {400}, 20);
    Market m;
    Json items = Json::array();
    // Numbers from 1000 to 1199 all have four digits, so byte order equals number order and row i
    // belongs to item i. The differing families give 200 different file names from a single id.
    for (int i = 0; i < 200; ++i) items.push_back(item("fontsource", "bat-pool", "Pool " + std::to_string(1000 + i)));
    auto rows = m.ok("marketplace_install_batch", Json{{"items", items}, {"destDir", m.vault.string()}}.dump());
    ASSERT_EQ(rows.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(rows[i]["family"], "Pool " + std::to_string(1000 + i));
    EXPECT_EQ(folder(m.vault).size(), 200u);
    auto metadata = shared_rig().stats(kApi, "/v1/fonts/bat-pool");
    // Every item asks for the metadata itself: equal ids in a batch are not merged.
    EXPECT_EQ(metadata.count, 200);
    // The peak must stay within the worker count, however many items are waiting.
    EXPECT_LE(metadata.max_concurrent, static_cast<int>(marketplace::kBatchWorkers));
    EXPECT_GT(metadata.max_concurrent, 1) << "families download side by side";
}

TEST(MarketplaceInstallBatch, AThrowingItemStillAnswersItsRow) {
    test::TempDir dir;
    std::vector<marketplace::BatchInstallItem> items = {
        {.id = "a", .family = "Boom", .source = "fontsource"}, {.id = "b", .family = "Calm", .source = "fontsource"}};
    // Takes the place of the real download, so the test controls what fails and needs no network.
    auto worker = [](const marketplace::BatchInstallItem& item, const fs::path&, marketplace::BatchResults& results) {
        // Throws before adding a row, so the row expected for Boom has to be written by
        // install_batch itself.
        if (item.family == "Boom") throw std::runtime_error("worker fell over");
        // Workers may run on several threads and share the results, so a row is added under the
        // lock.
        std::lock_guard lock(results.mutex);
        results.results.push_back({.family = item.family, .source = item.source, .ok = true, .count = 3, .error = ""});
    };
    auto rows = marketplace::install_batch(items, dir.path().string(), platform::write_places(), {}, worker);
    ASSERT_TRUE(rows.ok()) << rows.error().display();
    ASSERT_EQ(rows->size(), 2u);
    // The exception's text follows "internal error: ", with ok false and a count of 0. Boom sorts
    // before Calm, which is why it is row 0.
    EXPECT_EQ(marketplace::to_json((*rows)[0]).dump(),
              R"({"family":"Boom","source":"fontsource","ok":false,"count":0,"error":"internal error: worker fell over"})");
    EXPECT_TRUE((*rows)[1].ok);
}

TEST(DownloadFont, WritesWholeOrKeepsTheOldFile) {
    shared_rig().set({.host = kFiles, .path = "/dl-font/whole.ttf", .body = "NEW FONT BYTES"});
    // This download is set up to break off while its body is being read, as the error checked
    // below shows.
    shared_rig().set({.host = kFiles, .path = "/dl-font/cut.ttf", .body = std::string(4096, 'x'), .trickle_seconds = 0.01});
    Market m;
    // The file that the broken download aims at. Its old content must still be there afterwards.
    test::write_file(m.vault / "kept.ttf", "OLD");
    // Uses m.call and not ok or fails, because the test looks at successful and failed replies
    // alike.
    auto call = [&](const std::string& path, const std::string& target) {
        return m.call("download_font", Json{{"url", test::HttpsRig::url(kFiles, path)}, {"destPath", target}}.dump());
    };
    auto whole = call("/dl-font/whole.ttf", (m.vault / "new.ttf").string());
    EXPECT_TRUE(whole.ok) << whole.error_text;
    EXPECT_EQ(whole.json, "null");
    EXPECT_EQ(test::read_all(m.vault / "new.ttf"), "NEW FONT BYTES");

    auto cut = call("/dl-font/cut.ttf", (m.vault / "kept.ttf").string());
    EXPECT_FALSE(cut.ok);
    // Only the start is compared, as the rest gives the cause of the failed read.
    EXPECT_EQ(cut.error_text.rfind("io error: reading the body of https://fonts.gstatic.com/dl-font/cut.ttf failed", 0), 0u)
        << cut.error_text;
    // The whole folder is compared, so a partial or temporary file left by the broken download
    // would show up too.
    EXPECT_EQ(folder(m.vault), (std::map<std::string, std::string>{{"kept.ttf", "OLD"}, {"new.ttf", "NEW FONT BYTES"}}));

    // This address was already fetched once above, so the check compares with the count so far and
    // not with 0.
    auto before = requests(kFiles, "/dl-font/whole.ttf");
    auto missing = call("/dl-font/whole.ttf", (m.vault / "no" / "f.ttf").string());
    // The parent folder is checked before the request, so a path that cannot be written costs no
    // download.
    EXPECT_EQ(missing.error_text, "parent directory does not exist");
    EXPECT_EQ(requests(kFiles, "/dl-font/whole.ttf"), before);
}

}  // namespace
}  // namespace zelk::commands
