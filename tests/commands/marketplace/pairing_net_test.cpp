// The marketplace pairing commands through the real dispatcher, with the rig standing in for
// the font services.
#include <gtest/gtest.h>

#include <random>

#include "marketplace/catalog_cache.h"
#include "support/files.h"
#include "support/https_rig.h"
#include "support/library_fixture.h"
#include "support/sample_font.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;
using test::shared_rig;

using test::kCdn;
using test::kShare;

// The "library" subfolder holds the faces that get scanned. The woff2 file lies beside it and so
// is not copied into the library.
const fs::path kFonts = fs::path(ZELK_TEST_FIXTURES) / "pairing_fonts";

struct Library : test::LibraryFixture {
    // Commands take their transport from the fixture's app state, so replacing it sends their
    // requests to the rig instead of the network.
    Library() { state.app.transport = shared_rig().transport(); }
    // The five pairing faces, scanned as a source folder.
    void scan_pairing_fonts() {
        // The scan works on a copy, which keeps the fixture tree untouched. The source has to be
        // added first, as scan_library is not told which folder to read.
        fs::copy(kFonts / "library", dir / "fonts");
        ok("add_source", Json{{"path", (dir / "fonts").string()}, {"recursive", true}}.dump());
        ok("scan_library");
    }
    // Finds a scanned font by exact family and style, so tests need not spell out its id. The
    // guard is declared before the statement and thus outlives it, keeping the connection held
    // while the row is read.
    std::string id_of(const std::string& family, const std::string& style) {
        auto guard = state.db->conn();
        auto st = guard->prepare("SELECT id FROM fonts WHERE family_name = ? AND subfamily_name = ?").value();
        st.bind_text(1, family).bind_text(2, style);
        EXPECT_TRUE(st.step().value()) << family << " " << style;
        return st.column_text(0);
    }
    // The import command takes a path, so the text goes through a file. A second call in the same
    // test would overwrite that file.
    void import_pairs(const std::string& csv) {
        test::write_file(dir / "pairs.csv", csv);
        ok("import_cooccurrence_csv", Json{{"path", (dir / "pairs.csv").string()}}.dump());
    }
};

// Pads a short id with 60 zeros: "0002" becomes a 64-character id. Different endings are enough to
// keep faces apart.
db::FontRecord face(const std::string& id, const std::string& family, const std::string& style) {
    return test::sample_font(std::string(60, '0') + id, family, style);
}

// Entries differ only in source and family, with the family doubling as the id, so ranking
// differences cannot come from the other fields.
zelk::marketplace::MarketplaceEntry entry(const std::string& source, const std::string& family) {
    zelk::marketplace::MarketplaceEntry e;
    e.source = source;
    e.id = family;
    e.family = family;
    e.category = "serif";
    e.license = "OFL";
    e.weights = {400, 700};
    e.styles = {"normal"};
    return e;
}

TEST(MarketplacePairSuggestions, WeightOrderCatalogueOrderOnTiesAndCaps) {
    Library lib;
    // In catalogue order (lower-case family); every family but the last pairs with Source Sans.
    std::vector<zelk::marketplace::MarketplaceEntry> catalogue;
    for (const char* family : {"Alegreya", "Bitter", "Cardo", "Cormorant", "Crimson Text", "Halant", "Lora",
                               "Montserrat", "Playfair Display"}) {
        catalogue.push_back(entry("fontsource", family));
    }
    // Raleway is listed by two sources, which also shifts the positions after it; the index used
    // further down depends on that.
    catalogue.push_back(entry("google", "Raleway"));
    catalogue.push_back(entry("fontsource", "Raleway"));
    for (const char* family : {"Source Code", "Source Serif", "Zilla Slab"}) catalogue.push_back(entry("google", family));
    zelk::marketplace::store_catalog_in_memory(catalogue);

    // Each row becomes "family score". Dumping the score keeps its JSON form, so a whole number
    // must appear as 1.0 and not as 1.
    auto families = [&](const std::string& args) {
        std::vector<std::string> out;
        for (const auto& row : lib.ok("marketplace_pair_suggestions", args)) {
            out.push_back(row["entry"]["family"].get<std::string>() + " " + row["score"].dump());
        }
        return out;
    };
    // Without a limit the answer stops at four rows.
    EXPECT_EQ(families(R"({"family":"Source Sans"})"),
              (std::vector<std::string>{"Source Serif 1.0", "Source Code 0.9", "Playfair Display 0.8", "Montserrat 0.75"}));
    // The family is matched without regard to case or spaces. A limit of 50 is cut to ten rows:
    // the five families at 0.65 tie and keep catalogue order, and Halant and Raleway, which also
    // pair, fall outside the cap.
    EXPECT_EQ(families(R"({"family":"sourcesans","limit":50})"),
              (std::vector<std::string>{"Source Serif 1.0", "Source Code 0.9", "Playfair Display 0.8", "Montserrat 0.75",
                                        "Lora 0.7", "Alegreya 0.65", "Bitter 0.65", "Cardo 0.65", "Cormorant 0.65",
                                        "Crimson Text 0.65"}));
    // Zero means no rows and is not taken as a missing limit.
    EXPECT_EQ(families(R"({"family":"Source Sans","limit":0})"), std::vector<std::string>{});
    EXPECT_EQ(families(R"({"family":"Zilla Slab"})"), std::vector<std::string>{});
    // The entry in its own JSON form, then the score.
    auto first = lib.ok("marketplace_pair_suggestions", R"({"family":"Source Sans","limit":1})");
    ASSERT_EQ(first.size(), 1u);
    // Index 12 is Source Serif: nine families, two Raleways and Source Code come before it.
    // Comparing the whole text fixes the key order too.
    EXPECT_EQ(first[0].dump(), R"({"entry":)" + zelk::marketplace::entry_json_text(catalogue[12]) + R"(,"score":1.0})");
    EXPECT_NE(lib.fails("marketplace_pair_suggestions", R"({"limit":2})").find("invalid args `family`"),
              std::string::npos);
}

TEST(MarketplacePairs, OneRowPerFamilyAsStored) {
    Library lib;
    // Both "Lora" and "LORA" match the built-in partner, yet they stay separate rows because
    // families are grouped by their stored spelling.
    lib.add_fonts({face("0001", "Lora", "Regular"), face("0002", "Lora", "Bold"), face("0003", "LORA", "Italic"),
                   face("0004", "Unpaired", "Regular")});
    // Lora's built-in partner: one row per spelling, the first face in name order (Bold) naming it.
    auto rows = lib.ok("marketplace_pairs", R"({"family":"Source Sans"})");
    ASSERT_EQ(rows.size(), 2u) << rows.dump();
    // Collected by spelling, since the order of two rows with equal scores is not something this
    // test fixes.
    std::map<std::string, std::string> ids;
    for (const auto& r : rows) {
        EXPECT_TRUE(r.dump().ends_with(R"("score":0.7})")) << r.dump();
        ids[r["familyName"]] = r["fontId"];
    }
    EXPECT_EQ(ids["Lora"], std::string(60, '0') + "0002");
    EXPECT_EQ(ids["LORA"], std::string(60, '0') + "0003");
    // A family without partners is an empty answer, not an error.
    EXPECT_EQ(lib.ok("marketplace_pairs", R"({"family":"Nobody Pairs This"})"), Json::array());
    EXPECT_EQ(lib.ok("marketplace_pairs", R"({"family":"Source Sans","limit":0})"), Json::array());
}

TEST(MarketplacePairs, HighestWeightFirstAndCapped) {
    Library lib;
    std::string csv = "font_a,font_b,weight\n";
    std::vector<db::FontRecord> fonts;
    // Thirty partners with weights 10 to 39 exceed the cap of twenty, so the rows run from Partner
    // 39 down to Partner 20. Each partner is also added to the library, because a row has to name
    // a font id.
    for (int i = 10; i < 40; ++i) {
        const std::string family = "Partner " + std::to_string(i);
        csv += "Hub Sans," + family + "," + std::to_string(i) + "\n";
        fonts.push_back(face(std::to_string(1000 + i), family, "Regular"));
    }
    lib.add_fonts(fonts);
    lib.import_pairs(csv);
    auto rows = lib.ok("marketplace_pairs", R"({"family":"hubsans","limit":50})");
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[0]["familyName"], "Partner 39");
    // The imported weight was 39, so the score is not the raw weight.
    EXPECT_EQ(rows[0]["score"], 1.0);
    EXPECT_EQ(rows[19]["familyName"], "Partner 20");
    // Leaving out the limit gives eight rows here, against four for the catalogue suggestions.
    EXPECT_EQ(lib.ok("marketplace_pairs", R"({"family":"Hub Sans"})").size(), 8u);
}

// The rig's routes of one test: the Fontsource file of "alder-grotesk" and the Fontshare
// details of "birch", each with its answer.
struct MetricRig {
    Library lib;
    const std::string cdn_path = "/fontsource/fonts/alder-grotesk@latest/latin-400-normal.ttf";
    MetricRig() {
        // Clears routes and request counts left by earlier tests, which requests() depends on.
        // Routes must therefore be set after this object is built.
        shared_rig().reset();
        lib.scan_pairing_fonts();
    }
    void serve_cdn(const fs::path& file) { shared_rig().set({.host = kCdn, .path = cdn_path, .body_file = file.string()}); }
    void serve_fontshare(const std::string& details) {
        shared_rig().set({.host = kShare, .path = "/v1/fonts/birch", .body = details});
    }
    // Adds up the Fontsource file and Fontshare details requests. Downloads of a file named inside
    // the details are not included.
    int requests() { return shared_rig().stats(kCdn, cdn_path).count + shared_rig().stats(kShare, "/v1/fonts/birch").count; }
    // Hands back the raw reply, so a test can look at a refusal as well as at an answer.
    Reply metric(Json args) { return lib.call("marketplace_metric_pair", args.dump()); }
};

TEST(MarketplaceMetricPair, FontsourceFileRankedAgainstTheLibrary) {
    MetricRig rig;
    rig.serve_cdn(kFonts / "library" / "alder.ttf");
    const Json args = {{"source", "fontsource"}, {"id", "alder-grotesk"}, {"family", "Alder Grotesk"}};
    auto reply = rig.metric(args);
    ASSERT_TRUE(reply.ok) << reply.error_text;
    auto rows = Json::parse(reply.json);
    // The same file is already in the library: that font is not its own partner. Birch Serif's
    // two faces make one row.
    ASSERT_EQ(rows.size(), 3u);
    // Five faces were scanned. Leaving out Alder Grotesk and merging the two Birch Serif faces
    // gives the three rows.
    for (const auto& r : rows) EXPECT_NE(r["fontId"], rig.lib.id_of("Alder Grotesk", "Regular"));
    EXPECT_EQ(rows[0].size(), 6u);
    EXPECT_TRUE(rows[0]["breakdown"].contains("reasons"));
    // The same ranking the library's own font gets, contrast and limit read alike.
    auto same = [&](Json extra) {
        // Every extra field is written into both calls. One names the font by source, id and
        // family and downloads it, the other by its library id, and the two rankings must be
        // equal.
        Json metric = args, library = {{"id", rig.lib.id_of("Alder Grotesk", "Regular")}};
        for (auto& [k, v] : extra.items()) metric[k] = library[k] = v;
        return std::pair{Json::parse(rig.metric(metric).json), rig.lib.ok("suggest_pairs", library.dump())};
    };
    // The values 3 and -1 check that both commands treat an out-of-range contrast in the same way.
    for (Json extra : {Json::object(), Json{{"contrast", 3}}, Json{{"contrast", -1}}, Json{{"limit", 2}}}) {
        auto [metric, library] = same(extra);
        EXPECT_EQ(metric, library) << extra.dump();
    }
    auto with = [&](const Json& extra) {
        Json call = args;
        call.update(extra);
        return Json::parse(rig.metric(call).json);
    };
    // Contrast is capped at 1, so 3 ranks like 1. The comparison with 0 shows that contrast
    // affects the answer at all; without it the equality would prove little.
    EXPECT_EQ(with({{"contrast", 3}}), with({{"contrast", 1}}));
    EXPECT_NE(with({{"contrast", 1}}), with({{"contrast", 0}}));
    EXPECT_EQ(with({{"limit", 0}}), Json::array());
    EXPECT_EQ(with({{"limit", 50}}).size(), 3u);
    std::vector<db::FontRecord> more;
    // Thirty more families lift the candidates well above the cap, so a limit of 50 now gives
    // twenty rows and a missing limit gives eight.
    for (int i = 0; i < 30; ++i) more.push_back(face(std::to_string(100 + i), "Extra " + std::to_string(i), "Regular"));
    rig.lib.add_fonts(more);
    EXPECT_EQ(with({{"limit", 50}}).size(), 20u);
    EXPECT_EQ(with(Json::object()).size(), 8u);
}

// Both routes would answer, so a request sent by mistake shows up in the count at the end rather
// than as a network failure.
TEST(MarketplaceMetricPair, RefusalsBeforeAnyRequest) {
    MetricRig rig;
    rig.serve_cdn(kFonts / "library" / "alder.ttf");
    rig.serve_fontshare(R"({"fonts":[{"styles":[{"file":"https://api.fontshare.com/f/birch.ttf"}]}]})");
    // The source is checked against those that offer a plain TTF, which leaves out Google. The id
    // may hold only lowercase letters, digits and hyphens and may not be empty; this is checked
    // before it becomes part of a URL, where "../" could point to another path.
    const struct {
        Json args;
        std::string error;
    } cases[] = {
        {{{"source", "google"}, {"id", "alder-grotesk"}, {"family", "Alder Grotesk"}},
         "metric pairing needs a downloadable TTF; source 'google' is not supported"},
        {{{"source", "velvetyne"}, {"id", "birch"}, {"family", "Birch"}},
         "metric pairing needs a downloadable TTF; source 'velvetyne' is not supported"},
        {{{"source", "fontsource"}, {"id", "Alder_Grotesk"}, {"family", "Alder Grotesk"}},
         "invalid font id: Alder_Grotesk (only lowercase letters, digits, and hyphens allowed)"},
        {{{"source", "fontshare"}, {"id", "../v1/fonts/birch"}, {"family", "Birch"}},
         "invalid font id: ../v1/fonts/birch (only lowercase letters, digits, and hyphens allowed)"},
        {{{"source", "fontshare"}, {"id", ""}, {"family", "Birch"}},
         "invalid font id:  (only lowercase letters, digits, and hyphens allowed)"},
    };
    for (const auto& c : cases) {
        auto reply = rig.metric(c.args);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error_text, c.error);
    }
    EXPECT_EQ(rig.requests(), 0);
}

TEST(MarketplaceMetricPair, FontshareDetails) {
    MetricRig rig;
    shared_rig().set({.host = kShare, .path = "/f/birch.ttf", .body_file = (kFonts / "library" / "birch.ttf").string()});
    const Json args = {{"source", "fontshare"}, {"id", "birch"}, {"family", "Birch Serif"}};
    // Only the first style of the first font counts: a bad second entry is ignored, and a good
    // second entry does not rescue a bad first one. An empty string is still a string, so it gets
    // as far as the URL check and fails there with a different error.
    const struct {
        std::string details;
        std::string error;  // empty: answers the ranking
    } cases[] = {
        {R"({"fonts":[{"styles":[{"file":"https://api.fontshare.com/f/birch.ttf"},{"file":7}]}]})", ""},
        {R"({"fonts":[{"styles":[{"file":7},{"file":"https://api.fontshare.com/f/birch.ttf"}]}]})", "fontshare: no file URL"},
        {R"({"fonts":[{"styles":[]}]})", "fontshare: no file URL"},
        {R"({"fonts":[]})", "fontshare: no file URL"},
        {R"({"fonts":[{"styles":[{"file":""}]}]})", "invalid URL: "},
        {R"({"fonts":[{"styles":[{"file":"https://files.example.org/birch.ttf"}]}]})",
         "refused fetch from unapproved host: files.example.org"},
        {"{fonts", "fontshare parse failed: "},
    };
    for (const auto& c : cases) {
        rig.serve_fontshare(c.details);
        auto reply = rig.metric(args);
        if (c.error.empty()) {
            ASSERT_TRUE(reply.ok) << reply.error_text;
            // Five scanned faces less the two of Birch Serif leave three rows.
            auto rows = Json::parse(reply.json);
            // Neither face of the anchor's own family comes back.
            EXPECT_EQ(rows.size(), 3u);
            for (const auto& r : rows) EXPECT_NE(r["fontId"], rig.lib.id_of("Birch Serif", "Regular"));
        } else {
            EXPECT_FALSE(reply.ok) << c.details;
            // Only the start is compared, because the rest of a parse or URL error is not fixed by
            // the table.
            EXPECT_EQ(reply.error_text.substr(0, c.error.size()), c.error) << c.details << ": " << reply.error_text;
        }
    }
}

// Whatever is wrong with the downloaded bytes, the caller gets an error with the same "font parse
// error: " prefix, and the library is left as it was.
TEST(MarketplaceMetricPair, UnreadableDownloadsAreParseErrors) {
    MetricRig rig;
    test::TempDir bodies;
    const std::string alder = test::read_all(kFonts / "library" / "alder.ttf");
    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(5);
    std::string noise(4096, '\0');
    for (char& ch : noise) ch = static_cast<char>(random());
    // The cases fail at different depths: a compressed format, a font missing two thirds of its
    // bytes, the 12-byte header with no table records after it, noise, and no bytes at all.
    const std::pair<const char*, std::string> cases[] = {
        {"woff2", test::read_all(kFonts / "alder.woff2")},
        {"cut off", alder.substr(0, alder.size() / 3)},
        {"header only", alder.substr(0, 12)},
        {"random", noise},
        {"empty", ""},
    };
    const Json args = {{"source", "fontsource"}, {"id", "alder-grotesk"}, {"family", "Alder Grotesk"}};
    for (const auto& [name, bytes] : cases) {
        // The case name is also the file name. The rig is given a path and not the bytes, so the
        // folder has to last through the requests.
        test::write_file(bodies / name, bytes);
        rig.serve_cdn(bodies / name);
        auto reply = rig.metric(args);
        EXPECT_FALSE(reply.ok) << name;
        EXPECT_TRUE(reply.error_text.starts_with("font parse error: ")) << name << ": " << reply.error_text;
    }
    // Still the five scanned faces: a failed download adds no font row.
    EXPECT_EQ(rig.lib.count("SELECT COUNT(*) FROM fonts"), 5);
}

}  // namespace
}  // namespace zelk::commands
