#include "commands/marketplace/source_files.h"

#include <gtest/gtest.h>

#include "commands/marketplace/file_names.h"

namespace zelk::commands::marketplace {
namespace {

TEST(FileNames, SafeFamilyAndExtension) {
    const std::pair<const char*, const char*> families[] = {
        {"Open Sans", "Open-Sans"},     {"A & B", "A---B"},         {"Noto Sans JP", "Noto-Sans-JP"},
        {"Caf\xC3\xA9 2", "Caf\xC3\xA9-2"}, {"../etc/passwd", "---etc-passwd"}, {"a\\b\x01", "a-b-"},
        {"\xD9\xA3x-y", "\xD9\xA3x-y"}, {"", ""},
    };
    for (auto [family, stem] : families) EXPECT_EQ(file_safe_family(family), stem) << family;
    const std::pair<const char*, const char*> urls[] = {
        {"https://h/x.woff2", "woff2"},     {"https://h/x.ttf?v=2", "ttf?v=2"}, {"https://h/x", "ttf"},
        {"https://h.com/x", "ttf"},         {"https://h/x.", ""},               {"https://h/x.t\\f", "ttf"},
        {"https://h/x.t\x01" "f", "ttf"},
    };
    for (auto [url, ext] : urls) EXPECT_EQ(extension_from_url(url, "ttf"), ext) << url;
    EXPECT_EQ(extension_from_url(std::string_view("https://h/x.t\0f", 15), "ttf"), "ttf");
}

std::string face(const std::string& weight_line, const std::string& url_part) {
    return "@font-face {\n  font-family: 'X';\n  font-style: normal;\n" + weight_line + "  src: " + url_part +
           " format('truetype');\n}\n";
}

TEST(GoogleCssTargets, PiecesTable) {
    struct {
        const char* label;
        std::string css;
        std::vector<DownloadTarget> targets;
    } const cases[] = {
        {"weight and url", face("  font-weight: 700;\n", "url(https://fonts.gstatic.com/s/x/a.ttf)"),
         {{"https://fonts.gstatic.com/s/x/a.ttf", "Noto-Sans-JP-700.ttf"}}},
        {"no font-weight", face("", "url(https://fonts.gstatic.com/a.woff2)"),
         {{"https://fonts.gstatic.com/a.woff2", "Noto-Sans-JP-400.woff2"}}},
        {"quoted and padded url", face("  font-weight:300;\n", "url(  \"https://fonts.gstatic.com/b.ttf\" )"),
         {{"https://fonts.gstatic.com/b.ttf", "Noto-Sans-JP-300.ttf"}}},
        {"single quotes", face("", "url('https://fonts.gstatic.com/c.otf')"),
         {{"https://fonts.gstatic.com/c.otf", "Noto-Sans-JP-400.otf"}}},
        {"query in the extension", face("  font-weight: +500;\n", "url(https://fonts.gstatic.com/d.ttf?v=3)"),
         {{"https://fonts.gstatic.com/d.ttf?v=3", "Noto-Sans-JP-500.ttf?v=3"}}},
        {"weight range", face("  font-weight: 100 900;\n", "url(https://fonts.gstatic.com/v.ttf)"),
         {{"https://fonts.gstatic.com/v.ttf", "Noto-Sans-JP-400.ttf"}}},
        {"negative weight", face("  font-weight: -5;\n", "url(https://fonts.gstatic.com/n.ttf)"),
         {{"https://fonts.gstatic.com/n.ttf", "Noto-Sans-JP-400.ttf"}}},
        {"overflowing weight", face("  font-weight: 4294967296;\n", "url(https://fonts.gstatic.com/o.ttf)"),
         {{"https://fonts.gstatic.com/o.ttf", "Noto-Sans-JP-400.ttf"}}},
        {"no extension", face("", "url(https://fonts.gstatic.com/s/noext)"),
         {{"https://fonts.gstatic.com/s/noext", "Noto-Sans-JP-400.ttf"}}},
        {"no closing paren", "@font-face { font-weight: 600; src: url(https://fonts.gstatic.com/p.ttf",
         {{"https://fonts.gstatic.com/p.ttf", "Noto-Sans-JP-600.ttf"}}},
        {"url stops at a second url(", "@font-face { src: url(https://a.ttf url(https://b.ttf); }",
         {{"https://a.ttf", "Noto-Sans-JP-400.ttf"}}},
        {"no url at all", "@font-face { font-weight: 400; }", {}},
        {"two equal pieces stay two",
         face("", "url(https://fonts.gstatic.com/e.ttf)") + face("", "url(https://fonts.gstatic.com/e.ttf)"),
         {{"https://fonts.gstatic.com/e.ttf", "Noto-Sans-JP-400.ttf"},
          {"https://fonts.gstatic.com/e.ttf", "Noto-Sans-JP-400.ttf"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(google_css_targets(c.css, "Noto-Sans-JP"), c.targets) << c.label;
}

TEST(GoogleCssTargets, NineWeightsInTextOrder) {
    std::string css;
    std::vector<DownloadTarget> expected;
    for (int w = 100; w <= 900; w += 100) {
        std::string url = "https://fonts.gstatic.com/s/x/w" + std::to_string(w) + ".ttf";
        css += "/* latin */\n" + face("  font-weight: " + std::to_string(w) + ";\n", "url(" + url + ")");
        expected.push_back({url, "Stem-" + std::to_string(w) + ".ttf"});
    }
    EXPECT_EQ(google_css_targets(css, "Stem"), expected);
}

TEST(FontshareTargets, StylesTable) {
    const std::string f = R"({"fonts":[{"styles":[)";
    struct {
        const char* label;
        std::string body;
        std::string answer;  // file names joined by " ", or the error text
    } const cases[] = {
        {"weight, italic and extension",
         f + R"({"file":"https://cdn.example/a.woff2","weight":700,"isItalic":true}]}]})", "Satoshi-700-italic.woff2"},
        {"no isItalic", f + R"({"file":"https://x/a.ttf","weight":300}]}]})", "Satoshi-300-normal.ttf"},
        {"400.0 is not an integer", f + R"({"file":"https://x/a.otf","weight":400.0}]}]})", "Satoshi-400-normal.otf"},
        {"negative weight", f + R"({"file":"https://x/a.woff","weight":-5}]}]})", "Satoshi--5-normal.woff"},
        {"past signed 64 bits", f + R"({"file":"https://x/a","weight":18446744073709551615}]}]})",
         "Satoshi-400-normal.woff2"},
        {"no file skipped", f + R"({"weight":500},7,{"file":"https://x/b.ttf"}]}]})", "Satoshi-400-normal.ttf"},
        {"control in extension", f + "{\"file\":\"https://x/a.t\\u0000f\"}]}]}", "Satoshi-400-normal.woff2"},
        {"fonts empty", R"({"fonts":[]})", "fontshare: no styles in response"},
        {"no fonts", R"({"font":[]})", "fontshare: no styles in response"},
        {"styles not an array", R"({"fonts":[{"styles":{}}]})", "fontshare: no styles in response"},
        {"no file anywhere", f + R"({"weight":500}]}]})", "fontshare: no downloadable styles for Satoshi"},
        {"not JSON", "{\"fonts\":", "fontshare parse failed: "},
        {"nested past the bound", std::string(5000, '[') + std::string(5000, ']'), "fontshare parse failed: "},
    };
    for (const auto& c : cases) {
        auto targets = fontshare_targets(c.body, "Satoshi", false);
        std::string answer;
        if (!targets.ok()) {
            answer = targets.error().display();
            if (c.answer.ends_with(": ")) answer = answer.substr(0, c.answer.size());
        } else {
            for (const auto& t : targets.value()) answer += (answer.empty() ? "" : " ") + t.file_name;
        }
        EXPECT_EQ(answer, c.answer) << c.label;
    }
}

}  // namespace
}  // namespace zelk::commands::marketplace
