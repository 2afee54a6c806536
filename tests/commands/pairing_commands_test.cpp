// The pairing commands through the real dispatcher, on a catalog scanned from the pairing fonts.
#include <gtest/gtest.h>

#include <algorithm>

#include "pairing/fontjoy.h"
#include "support/files.h"
#include "support/library_fixture.h"
#include "support/sample_font.h"
#include "support/text_scan.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

// Five faces in name order: Alder Grotesk Regular (sans), Birch Serif Bold and Regular (serif),
// Cedar Display Black (display), Dogwood Script Italic (handwriting).
struct PairingLibrary : test::LibraryFixture {
    // Everything goes through the dispatcher, as the application's own calls do, so a test starts
    // from rows the scanner wrote rather than from hand-made ones. The count is pinned here
    // because the expected lists in the tests below rest on exactly these five faces. A changed
    // fixture folder then shows up at this line instead of as a puzzling ranking.
    PairingLibrary() {
        fs::copy(fs::path(ZELK_TEST_FIXTURES) / "pairing_fonts" / "library", dir / "fonts");
        ok("add_source", Json{{"path", (dir / "fonts").string()}, {"recursive", true}}.dump());
        ok("scan_library");
        EXPECT_EQ(count("SELECT COUNT(*) FROM fonts"), 5);
    }
    // The connection guard ends with this call, so it is released before the command that takes
    // the id as an argument starts. A face that is not found fails the test by name, but the test
    // goes on.
    std::string id(const std::string& family, const std::string& style = "Regular") {
        auto guard = state.db->conn();
        auto st = guard->prepare("SELECT id FROM fonts WHERE family_name = ? AND subfamily_name = ?").value();
        st.bind_text(1, family).bind_text(2, style);
        EXPECT_TRUE(st.step().value()) << family << " " << style;
        return st.column_text(0);
    }
    // Family vectors as the start-up reads them from the resource folder.
    void load_vectors(const std::string& json) {
        // The loader is given the folder and not the file, so the file has to be written before
        // the call.
        test::write_file(dir / "resources" / "fonts-vectors200.json", json);
        pairing::fontjoy::load_cold_start(dir / "resources", *state.db);
    }
    std::vector<std::string> ids_of(const Json& rows, const char* key = "fontId") {
        std::vector<std::string> out;
        for (const auto& row : rows) out.push_back(row[key].get<std::string>());
        return out;
    }
    // This checks order only because Json keeps members as they stood in the parsed text. The
    // expected lists are not alphabetical, so a Json type that sorted its keys would fail them.
    std::vector<std::string> keys_of(const Json& object) {
        std::vector<std::string> out;
        for (const auto& [key, value] : object.items()) out.push_back(key);
        return out;
    }
};

TEST(SuggestPairs, KeyOrderFloatFormsAndRanking) {
    PairingLibrary lib;
    // Uses call rather than ok because the float check further down needs the reply as raw text.
    // Once parsed, the written form of a number is lost.
    auto reply = lib.call("suggest_pairs", Json{{"id", lib.id("Alder Grotesk")}}.dump());
    ASSERT_TRUE(reply.ok) << reply.error_text;
    auto pairs = Json::parse(reply.json);
    // Birch Serif's two faces make one row.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(lib.keys_of(pairs[0]),
              (std::vector<std::string>{"fontId", "familyName", "subfamilyName", "category", "score", "breakdown"}));
    EXPECT_EQ(lib.keys_of(pairs[0]["breakdown"]),
              (std::vector<std::string>{"xHeightScore", "complement", "superfamilyBonus", "weightContrast", "panoseSim",
                                        "cooccurBoost", "perceptual", "penalty", "coverageScore", "reasons"}));
    // Starts at 1 and looks back one row, so equal neighbours are allowed and just a rising score
    // fails.
    for (std::size_t i = 1; i < pairs.size(); ++i) EXPECT_GE(pairs[i - 1]["score"], pairs[i]["score"]);
    // 32-bit floats in their shortest form: 0.6, never 0.6000000238418579.
    for (auto dot = reply.json.find('.'); dot != std::string::npos; dot = reply.json.find('.', dot + 1)) {
        // A dot without a digit before it belongs to a name or a sentence, not to a number.
        if (dot == 0 || !test::is_digit(reply.json[dot - 1])) continue;
        // Ten characters after the dot are enough to tell the forms apart: 0.6 gives a window that
        // soon runs into a comma, while 0.6000000238418579 gives 6000000238, all digits, and
        // fails. A window cut short by the end of the text is not judged.
        auto decimals = std::string_view(reply.json).substr(dot + 1, 10);
        EXPECT_FALSE(decimals.size() == 10 && test::all_digits(decimals)) << reply.json;
    }
    for (const auto& p : pairs) {
        if (p["familyName"] == "Cedar Display") {
            // Searched as text with the trailing comma, so 0.65 or 0.60000002 would not match.
            // This needs complement to stand before another key in the breakdown, as the key list
            // above says it does.
            EXPECT_NE(p.dump().find(R"("complement":0.6,)"), std::string::npos);
            EXPECT_EQ(p["category"], "display");
        }
        if (p["familyName"] == "Birch Serif") {
            EXPECT_EQ(p["breakdown"]["complement"], 1.0);
        }
        // Every face shares the vendor id ZLKT.
        EXPECT_EQ(p["breakdown"]["superfamilyBonus"], 0.3);
    }
}

TEST(SuggestPairs, ContrastAndContextArguments) {
    PairingLibrary lib;
    const std::string id = lib.id("Birch Serif");
    // Takes its argument by value and adds the id last. with({}) passes a null Json, which turns
    // into an object at the first assignment, so it stands for a call without optional arguments.
    auto with = [&](Json extra) {
        extra["id"] = id;
        return lib.ok("suggest_pairs", extra.dump());
    };
    // An absent contrast counts as 0.5, and values outside 0 to 1 are pulled to the nearer end: 3
    // acts as 1 and -1 as 0.
    EXPECT_EQ(with({}), with({{"contrast", 0.5}}));
    EXPECT_EQ(with({{"contrast", 3}}), with({{"contrast", 1}}));
    EXPECT_EQ(with({{"contrast", -1}}), with({{"contrast", 0}}));
    // Without this check the three equalities above would also hold if contrast had no effect at
    // all.
    EXPECT_NE(with({{"contrast", 1}}), with({{"contrast", 0}}));
    // Context names are matched with their case: "Wedding" changes nothing, while "wedding" below
    // changes the reply. An unknown name is no error, and null, "general" and no context at all
    // give the same list.
    EXPECT_EQ(with({{"context", "Wedding"}}), with({}));
    EXPECT_EQ(with({{"context", "general"}}), with({{"context", nullptr}}));
    EXPECT_NE(with({{"context", "wedding"}}), with({}));
    // Zero is a real limit here and gives an empty list, unlike find_similar_fonts, which raises
    // it to one. A negative limit is turned down while the arguments are read.
    EXPECT_EQ(with({{"limit", 0}}), Json::array());
    EXPECT_EQ(with({{"limit", 2}}).size(), 2u);
    EXPECT_NE(lib.fails("suggest_pairs", Json{{"id", id}, {"limit", -1}}.dump()).find("invalid args `limit`"),
              std::string::npos);
}

TEST(SuggestPairs, UnknownIdIsTheNoRowsError) {
    PairingLibrary lib;
    // An unknown anchor has to be an error. An empty list would look like a font without partners.
    EXPECT_EQ(lib.fails("suggest_pairs", R"({"id":"feed"})"), "database error: Query returned no rows");
    EXPECT_EQ(lib.fails("find_similar_fonts", R"({"id":"feed"})"), "database error: Query returned no rows");
}

// 120 look-alike faces: every score and similarity ties.
struct CloneLibrary : test::LibraryFixture {
    // The name is "Clone " plus three digits, so family + 6 points at the digits and "Clone 005"
    // gets an id ending in 005. Zero padding makes text order equal number order, which the
    // expected list of names relies on.
    CloneLibrary() {
        std::vector<db::FontRecord> fonts;
        for (int i = 0; i < 120; ++i) {
            char family[16];
            std::snprintf(family, sizeof family, "Clone %03d", i);
            fonts.push_back(test::sample_font(std::string(60, 'c') + (family + 6), family));
        }
        add_fonts(fonts);
    }
};

TEST(SuggestPairs, LimitsAndTiesInNameOrder) {
    CloneLibrary lib;
    const std::string target = std::string(60, 'c') + "005";
    auto names = [](const Json& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(r["familyName"]);
        return out;
    };
    // Without a limit twelve rows come back. The anchor, Clone 005, is skipped, so the twelfth
    // name is Clone 012 minus nothing else.
    auto twelve = lib.ok("suggest_pairs", Json{{"id", target}}.dump());
    EXPECT_EQ(names(twelve), (std::vector<std::string>{"Clone 000", "Clone 001", "Clone 002", "Clone 003", "Clone 004",
                                                       "Clone 006", "Clone 007", "Clone 008", "Clone 009", "Clone 010",
                                                       "Clone 011", "Clone 012"}));
    // 119 candidates remain besides the anchor, so 50 and 100 are the commands' own ceilings and
    // not the end of the supply.
    EXPECT_EQ(lib.ok("suggest_pairs", Json{{"id", target}, {"limit", 80}}.dump()).size(), 50u);
    EXPECT_EQ(lib.ok("find_similar_fonts", Json{{"id", target}, {"limit", 500}}.dump()).size(), 100u);
    // A limit of 0 is raised to 1 here, so the first of the tied names comes back.
    auto one = lib.ok("find_similar_fonts", Json{{"id", target}, {"limit", 0}}.dump());
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]["familyName"], "Clone 000");
    EXPECT_EQ(lib.ok("find_similar_fonts", Json{{"id", target}}.dump()).size(), 12u);
}

TEST(FindSimilarFonts, FeaturesWithoutVectors) {
    PairingLibrary lib;
    auto similar = lib.ok("find_similar_fonts", Json{{"id", lib.id("Birch Serif")}}.dump());
    // Five faces less the two of Birch Serif leave one each of Alder, Cedar and Dogwood.
    ASSERT_EQ(similar.size(), 3u);
    EXPECT_EQ(lib.keys_of(similar[0]),
              (std::vector<std::string>{"fontId", "familyName", "subfamilyName", "category", "similarity", "source"}));
    // The bold face of the same family would be the closest: a font's own family is never offered.
    for (const auto& s : similar) {
        EXPECT_EQ(s["source"], "heuristic");
        EXPECT_NE(s["familyName"], "Birch Serif");
    }
}

TEST(FindSimilarFonts, VectorsLeaveOutFamiliesWithoutOne) {
    PairingLibrary lib;
    // Measured by angle from Alder, Birch Serif lies at 0.9 / sqrt(0.82), a cosine of about 0.99,
    // and Cedar Display points the opposite way at -1. That fixes the order below, and the
    // opposite direction has to come out as similarity 0.0, not as a negative number. Dogwood is
    // left out on purpose.
    lib.load_vectors(R"({"Alder Grotesk": [1, 0, 0], "Birch Serif": [0.9, 0.1, 0], "Cedar Display": [-1, 0, 0]})");
    auto similar = lib.ok("find_similar_fonts", Json{{"id", lib.id("Alder Grotesk")}}.dump());
    // Birch Serif once, by the face that came first among equals.
    EXPECT_EQ(lib.ids_of(similar),
              (std::vector<std::string>{lib.id("Birch Serif", "Bold"), lib.id("Cedar Display", "Black")}));
    for (const auto& s : similar) EXPECT_EQ(s["source"], "fontjoy");
    EXPECT_EQ(similar[1]["similarity"], 0.0);
    // Dogwood has no vector of its own: its neighbours come from the features, Dogwood itself left out.
    auto from_dogwood = lib.ok("find_similar_fonts", Json{{"id", lib.id("Dogwood Script", "Italic")}}.dump());
    EXPECT_EQ(from_dogwood.size(), 3u);
    EXPECT_EQ(from_dogwood[0]["source"], "heuristic");
}

TEST(DiscoverWeekly, SeedsKnownFontsAndSources) {
    // One row of the table: what the user has marked and viewed, the arguments, and the reply they
    // must give. An entry without a slash is taken as a raw id, which lets a case name a font that
    // is not in the catalog. Where expected is empty the source is not compared, as there is no
    // row to carry one.
    struct Case {
        const char* name;
        std::vector<std::string> favorites;  // newest first
        std::vector<std::string> recents;    // most recent first
        Json args;
        const char* vectors;  // empty: none loaded
        std::vector<std::string> expected;  // family/style of the result, in order; or "?" for any order
        const char* source;
    };
    const std::string A = "Alder Grotesk/Regular", Br = "Birch Serif/Regular", Bb = "Birch Serif/Bold",
                      C = "Cedar Display/Black", D = "Dogwood Script/Italic";
    // Two dimensions let the order be worked out by hand. From Birch Serif [0, 1], Cedar has a
    // cosine of about 0.71, and Alder and Dogwood both have 0, so the order is Cedar, then the tie
    // by name. From Dogwood [-1, 0], Birch has 0, Cedar about -0.71 and Alder -1. The middle of
    // Alder and Birch is [0.5, 0.5], which is Cedar's own direction.
    const char* kAll = R"({"Alder Grotesk": [1, 0], "Birch Serif": [0, 1], "Cedar Display": [1, 1],
                           "Dogwood Script": [-1, 0]})";
    const char* kNoDogwood = R"({"Alder Grotesk": [1, 0], "Birch Serif": [0, 1], "Cedar Display": [1, 1]})";
    // Favorites, when there are any, are the sole seeds, even if none of them is in the catalog:
    // with "feed" as favorite and Birch Serif as recent, nothing is found. Recents seed just when
    // there are no favorites; otherwise they are merely left out of the result.
    const Case cases[] = {
        {"no favorites and no recents", {}, {}, Json::object(), "", {}, ""},
        {"recents seed without favorites, one row a family", {}, {D}, Json::object(), kAll, {Bb, C, A}, "fontjoy"},
        {"favorites seed, recents only left out", {Br}, {A}, Json::object(), kAll, {C, D}, "fontjoy"},
        {"the first font of the library can be found", {Br}, {}, Json::object(), kAll, {C, A, D}, "fontjoy"},
        {"favorites outside the pool", {"feed"}, {Br}, Json::object(), kAll, {}, ""},
        {"excludeRecent 0: recents neither seed nor leave out", {}, {D}, Json{{"excludeRecent", 0}}, kAll, {}, ""},
        {"excludeRecent 0 with a favorite", {Br}, {A}, Json{{"excludeRecent", 0}}, kAll, {C, A, D}, "fontjoy"},
        {"centroid of two seeds, neither family back", {A, Br}, {}, Json::object(), kAll, {C, D}, "fontjoy"},
        {"one seed without a vector", {A, D}, {}, Json::object(), kNoDogwood, {"?", "?"}, "heuristic"},
        {"limit 0 gives one", {Br}, {}, Json{{"limit", 0}}, kAll, {C}, "fontjoy"},
    };
    for (const auto& c : cases) {
        // A new library for each case keeps favorites, views and vectors of one case out of the
        // next.
        PairingLibrary lib;
        if (*c.vectors) lib.load_vectors(c.vectors);
        auto id_of = [&](const std::string& name) {
            auto slash = name.find('/');
            return slash == std::string::npos ? name : lib.id(name.substr(0, slash), name.substr(slash + 1));
        };
        // Counts down through both lists, so an earlier entry gets a later time. The value is
        // written straight into the seconds and must keep two digits for the times to sort as
        // text.
        int stamp = 50;
        for (const auto& f : c.favorites) {
            lib.exec("INSERT INTO favorites (font_id, added_at) VALUES ('" + id_of(f) + "', '2026-01-01T00:00:" +
                     std::to_string(stamp--) + "Z')");
        }
        for (const auto& r : c.recents) {
            lib.exec("INSERT INTO font_user_data (font_id, last_viewed_at) VALUES ('" + id_of(r) +
                     "', '2026-01-01T00:00:" + std::to_string(stamp--) + "Z')");
        }
        auto found = lib.ok("discover_weekly", c.args.dump());
        // Stops the test on a wrong size, because the loop below indexes the reply by the
        // positions of the expected list.
        ASSERT_EQ(found.size(), c.expected.size()) << c.name << ": " << found.dump();
        std::vector<std::string> known;
        for (const auto& f : c.favorites) known.push_back(id_of(f));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            if (c.expected[i] != "?") {
                EXPECT_EQ(found[i]["fontId"], id_of(c.expected[i])) << c.name << " #" << i;
            }
            // This and the next check also run for "?" rows, where the order is left open but the
            // source must be right and no favorite may come back.
            EXPECT_EQ(found[i]["source"], c.source) << c.name;
            EXPECT_EQ(std::count(known.begin(), known.end(), found[i]["fontId"].get<std::string>()), 0) << c.name;
        }
    }
}

}  // namespace
}  // namespace zelk::commands
