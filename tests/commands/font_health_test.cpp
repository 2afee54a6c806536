/*
 * Runs the font health checks on small fixture fonts, mostly damaged in one place, and compares
 * the issue codes, the messages and the overall verdict with exact expectations. A table pairs a
 * fixture with a patch and the codes it must produce; every use reads the fixture again, so one
 * patch never carries over into another row. The same table feeds a comparison with the external
 * ots-sanitize tool, which has to reject the fonts that lack a required table. Further tests use
 * fonts installed on the system, to show that working fonts do not raise false alarms.
 */
#include "commands/font_health.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "index/font_file.h"
#include "index/font_patch.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::commands::fonts {
namespace {

using Patch = std::function<void(test::FontBytes&)>;
using Codes = std::vector<std::string>;

// Keeps the report's order and any repeats, so comparing with a `Codes` list is strict about both.
Codes codes_of(const HealthReport& report) {
    Codes out;
    for (const auto& i : report.issues) out.push_back(i.code);
    return out;
}

// Renaming a directory entry hides the table from every reader.
Patch drop(const char* tag) {
    // A directory record starts with its four-byte tag, so +3 is the last letter: "hhea" becomes
    // "hhez". The table's data stays in the file. The lambda keeps only the pointer, so pass a
    // string literal or something that outlives the patch.
    return [tag](test::FontBytes& b) { b[test::table_record(b, tag) + 3] = 'z'; };
}
// Changes only the length stated in the directory; the bytes stay. The rows use lengths one byte
// under what the table needs, such as 53 for the 54-byte head, so a table that is present but too
// short must count as missing.
Patch shorten(const char* tag, std::uint32_t length) {
    return [=](test::FontBytes& b) { test::set_table_length(b, tag, length); };
}
// The weight class is the third 16-bit field of OS/2, after the version and the average character
// width, hence offset 4. The rows try both sides of each limit: 0 and 1001 are reported, 1 and
// 1000 pass.
Patch weight(std::uint16_t value) {
    return [=](test::FontBytes& b) { test::put16(b, test::table_offset(b, "OS/2") + 4, value); };
}
// Moves the records to id 300, in the range for font-specific names, so a lookup of the family
// name (1) or the PostScript name (6) finds nothing while the table stays well formed.
Patch rename(std::uint16_t from) {
    return [=](test::FontBytes& b) { test::rename_name_id(b, from, 300); };
}
// A real function that does nothing: `patched` calls the patch without testing it, and an empty
// std::function would throw.
const Patch kNone = [](test::FontBytes&) {};

struct Row {
    const char* fixture;
    Patch patch;
    // Expected codes in the order the report gives them, not as a set.
    Codes codes;
    // Set for rows that hide a whole table, not for those that only shorten one; it selects the
    // fonts that ots-sanitize must reject.
    bool removes_required_table = false;
};

// One change can bring several codes. Without hhea there is no count of metrics to read hmtx by,
// so both are reported; without cmap, 'fi' can't be mapped to glyphs, so the ligature check fails
// as well. The position in this list is the row number printed on failure.
const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"health.ttf", kNone, {}},
        {"health.ttf", drop("hhea"), {"missing-table-hhea", "missing-table-hmtx"}, true},
        {"health.ttf", drop("cmap"), {"missing-table-cmap", "claimed-liga-no-substitution"}, true},
        {"health.ttf", drop("head"), {"missing-table-head"}, true},
        {"health.ttf", drop("maxp"), {"missing-table-maxp"}, true},
        {"health.ttf", drop("post"), {"missing-table-post"}, true},
        {"health.ttf", drop("name"), {"missing-table-name", "missing-family-name", "missing-postscript-name"}, true},
        {"health.ttf", drop("OS/2"), {"missing-table-OS/2"}, true},
        {"health.ttf", shorten("head", 53), {"missing-table-head"}},
        {"health.ttf", shorten("hhea", 35), {"missing-table-hhea", "missing-table-hmtx"}},
        {"health.ttf", shorten("hmtx", 3), {"missing-table-hmtx"}},
        {"health.ttf", shorten("maxp", 31), {"missing-table-maxp"}},
        {"health.ttf", shorten("OS/2", 95), {"missing-table-OS/2"}},
        {"health.ttf", shorten("cmap", 3), {"missing-table-cmap", "claimed-liga-no-substitution"}},
        {"health.ttf", weight(0), {"bad-weight-class"}},
        {"health.ttf", weight(1), {}},
        {"health.ttf", weight(1000), {}},
        {"health.ttf", weight(1001), {"bad-weight-class"}},
        {"health.ttf", rename(1), {"missing-family-name"}},
        {"health.ttf", rename(6), {"missing-postscript-name"}},
        {"blank_typo_family.ttf", kNone, {}},
        {"blank_typo_family.ttf", rename(1), {"missing-family-name"}},
        {"digits_only.ttf", kNone, {"no-ascii"}},
        {"cmap_notdef.ttf", kNone, {"empty-cmap"}},
        {"static.ttf", kNone, {"no-digits", "claimed-liga-no-substitution"}},
        {"liga_noop.ttf", kNone, {"claimed-liga-no-substitution"}},
        {"liga_fi.ttf", kNone, {"claimed-liga-no-substitution"}},
        {"arabic_no_gsub.ttf", kNone, {"arabic-joining-inactive"}},
    };
    return table;
}

// Uses only the fixture and the patch, so other tests can pass a temporary Row with empty codes.
test::FontBytes patched(const Row& row) {
    auto bytes = test::read_fixture(row.fixture);
    row.patch(bytes);
    return bytes;
}

TEST(FontHealth, OneChangedTablePerRow) {
    for (std::size_t i = 0; i < rows().size(); ++i) {
        EXPECT_EQ(codes_of(run_health_checks(patched(rows()[i]))), rows()[i].codes)
            << "row " << i << " (" << rows()[i].fixture << ")";
    }
}

TEST(FontHealth, MessagesAndSummary) {
    struct Case {
        test::FontBytes bytes;
        std::string json;
    };
    // The first four letters, "hell", are the bytes 68 65 6C 6C, which are read as the version and
    // appear in the expected message as 0x68656C6C.
    auto text = std::string("hello, this is text");
    auto collection = test::read_fixture("trio.ttc");
    // In a collection the offset of the first face is stored at byte 12, and the face begins with
    // its version. The collection header stays intact, which is why the expected code is
    // "no-faces" and not "unparseable".
    test::put32(collection, test::be32(collection, 12), 0x12345678);  // the first face's version
    // The text is compared whole, so key order and wording are fixed too. In the static.ttf case
    // an info issue comes before a warning and the summary says "warning": it takes the highest
    // severity, not the first.
    const Case cases[] = {
        {test::read_fixture("health.ttf"), R"j({"issues":[],"healthy":true,"highestSeverity":null})j"},
        {{text.begin(), text.end()},
         R"j({"issues":[{"code":"unparseable","severity":"error","message":"file is not a valid font: Invalid sfnt version 0x68656C6C"}],"healthy":false,"highestSeverity":"error"})j"},
        {collection,
         R"j({"issues":[{"code":"no-faces","severity":"error","message":"file contains no parseable faces"}],"healthy":false,"highestSeverity":"error"})j"},
        {patched({"health.ttf", weight(1001), {}}),
         R"j({"issues":[{"code":"bad-weight-class","severity":"warning","message":"invalid weight class 1001 (expected 1–1000)"}],"healthy":false,"highestSeverity":"warning"})j"},
        {patched({"health.ttf", drop("OS/2"), {}}),
         R"j({"issues":[{"code":"missing-table-OS/2","severity":"error","message":"missing required 'OS/2' table (OS/2 and Windows metrics)"}],"healthy":false,"highestSeverity":"error"})j"},
        {test::read_fixture("static.ttf"),
         R"j({"issues":[{"code":"no-digits","severity":"info","message":"no digit coverage (0–9)"},{"code":"claimed-liga-no-substitution","severity":"warning","message":"advertises the 'liga' feature but shaping 'fi' produced no ligature substitution — the lookup may be mis-wired"}],"healthy":false,"highestSeverity":"warning"})j"},
        {test::read_fixture("liga_fi.ttf"),
         R"j({"issues":[{"code":"claimed-liga-no-substitution","severity":"warning","message":"advertises the 'liga' feature but shaping 'ffl' produced no ligature substitution — the lookup may be mis-wired"}],"healthy":false,"highestSeverity":"warning"})j"},
        {test::read_fixture("digits_only.ttf"),
         R"j({"issues":[{"code":"no-ascii","severity":"warning","message":"no ASCII coverage — may be a symbol or display-only font"}],"healthy":false,"highestSeverity":"warning"})j"},
        {test::read_fixture("cmap_notdef.ttf"),
         R"j({"issues":[{"code":"empty-cmap","severity":"error","message":"cmap maps zero codepoints — font has no usable glyphs"}],"healthy":false,"highestSeverity":"error"})j"},
        {test::read_fixture("arabic_no_gsub.ttf"),
         R"j({"issues":[{"code":"arabic-joining-inactive","severity":"warning","message":"maps Arabic codepoints but shaping produced no joining forms — Arabic GSUB features may be absent or broken"}],"healthy":false,"highestSeverity":"warning"})j"},
        {patched({"health.ttf", rename(1), {}}),
         R"j({"issues":[{"code":"missing-family-name","severity":"error","message":"no family name record — many apps won't list this font"}],"healthy":false,"highestSeverity":"error"})j"},
        {patched({"health.ttf", rename(6), {}}),
         R"j({"issues":[{"code":"missing-postscript-name","severity":"warning","message":"no PostScript name record — may break in Adobe apps"}],"healthy":false,"highestSeverity":"warning"})j"},
    };
    for (const auto& c : cases) EXPECT_EQ(health_report_json(run_health_checks(c.bytes)).dump(), c.json);
}

TEST(FontHealth, OnlyInfoIssuesStillCountAsHealthy) {
    HealthReport report = run_health_checks(test::read_fixture("health.ttf"));
    EXPECT_TRUE(report.healthy);
    auto digits_missing = test::read_fixture("static.ttf");
    auto r = run_health_checks(digits_missing);
    // Has to stop the test here, because the next line reads the first element.
    ASSERT_FALSE(r.issues.empty());
    // static.ttf also has a warning, yet the info issue comes first: the list is not sorted by
    // severity.
    EXPECT_EQ(r.issues[0].severity, Severity::Info);
}

TEST(FontHealth, ArabicFontThatJoinsAndLatinFontsPass) {
    auto arabic = index::read_file_bytes("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
    // A missing font fails this test; it does not skip it.
    ASSERT_TRUE(arabic.ok());
    // Only the joining code is ruled out for the Arabic font, while the Latin font below must have
    // no issues at all.
    for (const auto& code : codes_of(run_health_checks(*arabic))) EXPECT_NE(code, "arabic-joining-inactive");
    auto latin = index::read_file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    ASSERT_TRUE(latin.ok());
    EXPECT_EQ(codes_of(run_health_checks(*latin)), Codes{});
}

bool warns_arabic_joining(const test::FontBytes& bytes) {
    auto codes = codes_of(run_health_checks(bytes));
    return std::find(codes.begin(), codes.end(), "arabic-joining-inactive") != codes.end();
}

// With its GSUB hidden, a font that maps Arabic letters can no longer join them and is told so;
// Latin fonts that map only U+FEFF from an Arabic block are never checked for joining.
TEST(FontHealth, ArabicJoiningIsCheckedOnlyWhereArabicLettersAreMapped) {
    // The flag is the answer expected once GSUB is hidden; before that, none of these fonts may be
    // warned about.
    const std::pair<const char*, bool> cases[] = {
        {"/usr/share/fonts/opentype/fonts-hosny-amiri/Amiri-Regular.ttf", true},
        {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf", true},
        {"/usr/share/fonts/truetype/inter-vf/Inter.var.ttf", false},
        {"/usr/share/fonts/truetype/noto/NotoSerif-Regular.ttf", false},
        {"/usr/share/fonts/truetype/firacode/FiraCode-Regular.ttf", false},
    };
    std::string absent;
    int checked = 0;
    for (const auto& [path, arabic] : cases) {
        // Absent fonts are passed over and their paths collected; the test is skipped only if none
        // of the five is installed, and otherwise judges those it found.
        if (!std::filesystem::is_regular_file(path)) {
            absent += std::string(" ") + path;
            continue;
        }
        ++checked;
        auto read = index::read_file_bytes(path);
        ASSERT_TRUE(read.ok()) << path;
        // A copy of its own, because the patch below changes the bytes in place.
        test::FontBytes bytes(read->begin(), read->end());
        EXPECT_FALSE(warns_arabic_joining(bytes)) << path;
        drop("GSUB")(bytes);
        EXPECT_EQ(warns_arabic_joining(bytes), arabic) << path << " without GSUB";
    }
    if (checked == 0) GTEST_SKIP() << "not installed:" << absent;
}

// Only the exit code matters: 0 means the font was accepted, anything else counts as rejected.
int ots_sanitize(const std::filesystem::path& font) {
    return test::run_process({"/usr/bin/ots-sanitize", font.string()}).exit_code;
}

TEST(FontHealth, SanitizerRejectsEveryRowThatRemovesARequiredTable) {
    test::TempDir dir;
    for (std::size_t i = 0; i < rows().size(); ++i) {
        if (!rows()[i].removes_required_table) continue;
        auto path = dir / ("row" + std::to_string(i) + ".ttf");
        auto bytes = patched(rows()[i]);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the sanitizer opens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        EXPECT_NE(ots_sanitize(path), 0) << "row " << i;
    }
    auto sound = dir / "sound.ttf";
    auto bytes = test::read_fixture("health.ttf");
    std::ofstream(sound, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The undamaged font must be accepted; otherwise a tool that fails on every input would pass
    // the loop above.
    EXPECT_EQ(ots_sanitize(sound), 0);
}

TEST(FontHealth, FontsTheSanitizerAcceptsMissNoTableAndMapSomething) {
    std::size_t accepted = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("/usr/share/fonts")) {
        auto ext = entry.path().extension();
        // The comparison is case-sensitive and leaves out collections (.ttc).
        if (!entry.is_regular_file() || (ext != ".ttf" && ext != ".otf")) continue;
        // The rule runs one way: fonts the sanitizer rejects are left out, and nothing is claimed
        // about their reports.
        if (ots_sanitize(entry.path()) != 0) continue;
        ++accepted;
        auto bytes = index::read_file_bytes(entry.path());
        ASSERT_TRUE(bytes.ok());
        for (const auto& code : codes_of(run_health_checks(*bytes))) {
            // Other codes are allowed, since an accepted font may still lack digits or ASCII
            // letters, for example.
            EXPECT_FALSE(code.starts_with("missing-table-") || code == "empty-cmap") << entry.path() << " " << code;
        }
    }
    // At least 11 fonts must have been accepted, so a nearly empty font folder can't make the test
    // pass unnoticed.
    EXPECT_GT(accepted, 10u);
}

}  // namespace
}  // namespace zelk::commands::fonts
