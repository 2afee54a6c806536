/*
 * Runs scan_figma_fonts through the command dispatcher and checks which fonts named in a JSON
 * design document count as installed. A test fills a Catalog with made-up font rows, writes a
 * document into the fixture's folder and hands over its path. The reply comes back parsed through
 * scan_ok, or raw through scan where an error is expected. Rows have to be added before the scan,
 * since the installed marks depend on them. One test starts the command-line program as a separate
 * process instead.
 */
#include "commands/design_audit_commands.h"

#include <fstream>

#include <gtest/gtest.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "db/db.h"
#include "db/font_store.h"
#include "support/process.h"
#include "support/library_fixture.h"
#include "support/temp_dir.h"

namespace zelk::commands {
namespace {

// The id also serves as the hash and as part of the path, so it is copied for the first two uses
// and moved only in the last one. Moving it earlier would leave the later fields with an
// unspecified string.
db::FontRecord face(std::string id, std::string family, std::string postscript) {
    db::FontRecord f;
    f.id = id;
    f.path = "/fonts/" + id + ".ttf";
    f.sha256 = std::move(id);
    f.family_name = std::move(family);
    f.postscript_name = std::move(postscript);
    f.indexed_at = "2026-01-01T00:00:00Z";
    return f;
}

struct Catalog : test::LibraryFixture {
    void add(const std::vector<db::FontRecord>& fonts) { add_fonts(fonts); }
    std::string document(const std::string& name, const std::string& bytes) {
        auto p = dir / name;
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are on disk before a scan opens the path.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    Reply scan(const Json& payload) { return dispatcher.invoke("scan_figma_fonts", payload, state); }
    Json scan_ok(const std::string& path) {
        auto reply = scan(Json{{"path", path}});
        // EXPECT is used because ASSERT cannot return from a function that yields a value; a
        // failed reply is recorded and gives a null Json.
        EXPECT_TRUE(reply.ok) << reply.error_text;
        return reply.ok ? Json::parse(reply.json) : Json();
    }
};

// "family+" for installed, "family-" for missing, in answer order.
std::vector<std::string> summary(const Json& answer) {
    std::vector<std::string> out;
    for (const auto& u : answer["usages"]) {
        out.push_back(u["family"].get<std::string>() + (u["installed"].get<bool>() ? "+" : "-"));
    }
    return out;
}

TEST(ScanFigmaFonts, MarksFamiliesPresentOrMissing) {
    Catalog c;
    // "Inter" and "inter" both match the stored "INTER" without regard to case. "Brand Sans" has
    // no family row and counts as installed only through its PostScript name, ROBOTO-BOLD, which
    // matches Roboto-Bold.
    c.add({face("i", "INTER", "Inter-Regular"), face("r", "Roboto", "Roboto-Bold")});
    auto path = c.document("design.json", R"({
        "document": {"children": [
            {"style": {"fontFamily": "Inter", "fontPostScriptName": "Inter-Bold"}},
            {"style": {"fontFamily": "inter"}},
            {"style": {"fontFamily": "inter"}},
            {"style": {"fontFamily": "Brand Sans", "fontPostScriptName": "ROBOTO-BOLD"}},
            {"style": {"fontFamily": "Missing One"}},
            {"style": {"fontFamily": "Missing One"}},
            {"style": {"fontName": "Missing Two"}}
        ]}})");
    auto answer = c.scan_ok(path);
    // Installed usages come before missing ones, even though Missing One occurs twice and Brand
    // Sans once. "inter", seen twice, precedes "Inter", seen once.
    EXPECT_EQ(summary(answer),
              (std::vector<std::string>{"inter+", "Inter+", "Brand Sans+", "Missing One-", "Missing Two-"}));
    // Seven style nodes fold into five usages: spellings that differ in case stay apart, repeats
    // of one spelling do not.
    EXPECT_EQ(answer["totalFonts"], 5);
    EXPECT_EQ(answer["missingCount"], 2);
    EXPECT_EQ(answer["usages"][1]["postscriptName"], "Inter-Bold");
    EXPECT_EQ(answer["usages"][0]["postscriptName"], nullptr);
}

TEST(ScanFigmaFonts, PostscriptNamesOnlyFromTheFirst5000Faces) {
    Catalog c;
    std::vector<db::FontRecord> fonts;
    // These 5000 fillers have no PostScript name and take up the whole limit, so the "Zed" row
    // added next is number 5001.
    for (int i = 0; i < 5000; ++i) fonts.push_back(face("f" + std::to_string(i), "A" + std::to_string(i), ""));
    fonts.push_back(face("late", "Zed", "Zed-Bold"));
    c.add(fonts);
    auto path = c.document("d.json", R"([{"fontFamily":"Other","fontPostScriptName":"Zed-Bold"},
                                         {"fontFamily":"zed","fontPostScriptName":"Zed-Bold"}])");
    // "Other" could match only through Zed-Bold, which lies past the limit, so it is missing.
    // "zed" is still found, because the family lookup is not cut off at 5000.
    EXPECT_EQ(summary(c.scan_ok(path)), (std::vector<std::string>{"zed+", "Other-"}));
}

TEST(ScanFigmaFonts, DocumentsWithoutFontsAnswerEmpty) {
    Catalog c;
    for (const char* text : {R"("just text")", "3.5", "null", R"({"name":"page","children":[]})"}) {
        // Comparing the dumped text fixes the order of the keys as well as their values.
        EXPECT_EQ(c.scan_ok(c.document("d.json", text)).dump(), R"({"usages":[],"totalFonts":0,"missingCount":0})")
            << text;
    }
}

TEST(ScanFigmaFonts, BadDocumentsGiveErrorTexts) {
    Catalog c;
    struct Case {
        const char* name;
        std::string bytes;
        std::string prefix;
    };
    const Case cases[] = {
        {"nested 100000 deep", std::string(100000, '[') + std::string(100000, ']'),
         "serialization error: recursion limit exceeded"},
        {"objects nested 100000 deep", [] {
             std::string s;
             for (int i = 0; i < 100000; ++i) s += R"({"fontFamily":"X","c":)";
             return s + "1" + std::string(100000, '}');
         }(),
         "serialization error: recursion limit exceeded"},
        {"not JSON", "{\"fontFamily\": ", "serialization error: [json.exception.parse_error.101]"},
        {"not UTF-8", "{\"fontFamily\": \"Caf\xe9\"}", "io error: " + (c.dir / "bad.json").string() + ": stream did not contain valid UTF-8"},
    };
    for (const auto& t : cases) {
        // Each case overwrites the same bad.json, which is why the UTF-8 case can name that path
        // in its expected text.
        auto reply = c.scan(Json{{"path", c.document("bad.json", t.bytes)}});
        ASSERT_FALSE(reply.ok) << t.name;
        // rfind with position 0 can match only at the start, so this is a prefix test; whatever
        // detail follows the prefix is left open.
        EXPECT_EQ(reply.error_text.rfind(t.prefix, 0), 0u) << t.name << ": " << reply.error_text;
    }
    auto missing = c.scan(Json{{"path", (c.dir / "nope.json").string()}});
    EXPECT_EQ(missing.error_text, "io error: " + (c.dir / "nope.json").string() + ": No such file or directory (os error 2)");
}

TEST(ScanFigmaFonts, TheRealProcessSurvivesADeepDocument) {
    test::TempDir dir;
    auto path = dir / "deep.json";
    std::ofstream(path) << std::string(100000, '[') << std::string(100000, ']');
    // Running out of stack would kill the process instead of producing a reply, so exit code 1
    // with an exact message shows that the depth limit stopped the parse first.
    auto r = test::run_cli_invoke(dir.path().string(), "scan_figma_fonts", Json{{"path", path.string()}}.dump());
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "serialization error: recursion limit exceeded: nesting deeper than 128 levels\n");
}

TEST(ScanFigmaFonts, ReadsOnlyThePath) {
    Catalog c;
    auto path = c.document("d.json", R"({"fontFamily":"Inter"})");
    auto reply = c.scan(Json{{"path", path}, {"content", "ignored"}});
    ASSERT_TRUE(reply.ok) << reply.error_text;
    // A document passed inline does not stand in for the path: without "path" the call fails as an
    // argument error.
    auto no_path = c.scan(Json{{"content", "{}"}});
    EXPECT_EQ(no_path.error_text,
              "invalid args `path` for command `scan_figma_fonts`: command scan_figma_fonts missing required key path");
}

}  // namespace
}  // namespace zelk::commands
