// Debian's chromium loads an exported fonts.css of a Latin, Greek and Cyrillic font and draws a
// line of each subset in the exported font, not in the fallback.
#include <gtest/gtest.h>

#include <fstream>

#include "support/files.h"
#include "support/parsed_fonts.h"
#include "support/process.h"
#include "support/text_scan.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

// The page measures each line in the exported family (monospace behind it) and in monospace alone,
// once the fonts it needs are ready, and lists every face's status in rule order.
constexpr const char* kPage = R"(<!doctype html><html><head><meta charset="utf-8">
<link rel="stylesheet" href="fonts.css"></head><body><pre id="out">pending</pre><script>
const lines = {Latin: 'Hamburgefonstiv', Greek: '\u0391\u03bb\u03c6\u03ac\u03b2\u03b7\u03c4\u03bf',
               Cyrillic: '\u0421\u044a\u0435\u0448\u044c \u0436\u0435 \u0435\u0449\u0451'};
function width(text, family) {
  const s = document.createElement('div');
  s.style.font = '40px ' + family;
  s.style.display = 'inline-block';
  s.textContent = text;
  document.body.appendChild(s);
  return s.getBoundingClientRect().width;
}
(async () => {
  for (const t of Object.values(lines)) width(t, "'Zelk Export Probe', monospace");
  await document.fonts.ready;
  const result = {lines: {}, faces: [...document.fonts].map((f) => f.status)};
  for (const [k, t] of Object.entries(lines)) {
    result.lines[k] = {exported: width(t, "'Zelk Export Probe', monospace"), fallback: width(t, 'monospace')};
  }
  document.getElementById('out').textContent = JSON.stringify(result);
})();
</script></body></html>)";

TEST(WebfontChromium, ExportedSubsetsLoadAndDraw) {
    test::LibraryFixture lib;
    const fs::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    auto rows = test::add_parsed_font(lib, font);
    ASSERT_EQ(rows.size(), 1u);
    // A family no installed font has, so that only the exported file can draw it.
    auto row = rows[0];
    row.family_name = "Zelk Export Probe";
    lib.add_fonts({row});

    test::TempDir dir;
    const auto site = dir / "site";
    auto css = lib.ok("export_webfont_subsets", Json{{"id", row.id}, {"destDir", site.string()}}.dump()).get<std::string>();
    // Each subset's rule follows a comment line naming it in letters and hyphens.
    std::vector<std::string> subsets = test::all_between(css, "\n/* ", " */\n");
    std::erase_if(subsets, [](const std::string& name) {
        return name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") !=
                                   std::string::npos;
    });
    for (const char* needed : {"Latin", "Greek", "Cyrillic"}) {
        ASSERT_NE(std::find(subsets.begin(), subsets.end(), needed), subsets.end()) << css;
    }
    test::write_file(site / "page.html", kPage);

    auto shot = test::run_process({"/usr/bin/chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                   "--user-data-dir=" + (dir / "profile").string(), "--virtual-time-budget=20000",
                                   "--dump-dom", "file://" + (site / "page.html").string()});
    ASSERT_EQ(shot.exit_code, 0) << shot.err;
    auto out = test::between(shot.out, "<pre id=\"out\">", "</pre>");
    ASSERT_TRUE(out && out->starts_with("{") && out->ends_with("}")) << shot.out;
    auto result = Json::parse(*out);
    ASSERT_EQ(result["faces"].size(), subsets.size()) << result;
    for (std::size_t i = 0; i < subsets.size(); ++i) {
        if (result["lines"].contains(subsets[i])) EXPECT_EQ(result["faces"][i], "loaded") << subsets[i];
    }
    for (const auto& [script, widths] : result["lines"].items()) {
        EXPECT_GT(std::abs(widths["exported"].get<double>() - widths["fallback"].get<double>()), 5.0) << script << widths;
    }
}

}  // namespace
}  // namespace zelk::commands
