#include <gtest/gtest.h>

#include "marketplace/google_fonts/catalog.h"
#include "marketplace/google_fonts/font_list.h"
#include "marketplace/google_fonts/metadata.h"

namespace zelk::marketplace::google_fonts {
namespace {

std::string families(std::string_view body) {
    std::string out;
    for (const auto& f : metadata_families(body)) out += f.family + ";";
    return out;
}

TEST(GoogleMetadataLines, KeepsTheLinesThatRead) {
    struct Case {
        const char* label;
        std::string body;
        const char* families;
    };
    const Case cases[] = {
        {"one a line", "{\"family\":\"A\"}\n{\"family\":\"B\"}", "A;B;"},
        {"CRLF, tabs and Unicode spaces around", "\t{\"family\":\"A\"} \r\n\xE3\x80\x80{\"family\":\"B\"}\xC2\xA0\r\n",
         "A;B;"},
        {"array and other lines ignored", "[\n{\"family\":\"A\"},\n]\n)]}'\n[\"B\"]\n", ""},
        {"a bad line skipped",
         "{\"family\":\"A\",\"weights\":[400.5]}\n{\"family\":\"B\"}\n{\"category\":\"x\"}\n{\"family\":\"C\",\"family\":\"D\"}\n"
         "{\"family\":\"E\"} trailing\n{\"family\":\"F\",\"x\":" + std::string(100000, '[') + "\n{\"family\":\"G\"}",
         "B;G;"},
        {"no line starts with {", "[{\"family\":\"A\"}]", ""},
        {"empty body", "", ""},
        {"no line feed at the end", "{\"family\":\"Z\"}", "Z;"},
    };
    for (const auto& c : cases) EXPECT_EQ(families(c.body), c.families) << c.label;
}

GMetaFamily family(std::string name, std::optional<std::string> category, std::vector<std::int64_t> weights,
                   std::vector<std::int64_t> styles = {}, std::vector<std::string> subsets = {}) {
    return {std::move(name), std::move(category), std::move(subsets), std::move(weights), std::move(styles)};
}

std::string numbers(const std::vector<std::uint32_t>& weights) {
    std::string out;
    for (auto w : weights) out += (out.empty() ? "" : ",") + std::to_string(w);
    return out;
}

TEST(GoogleCatalogEntries, FromMetadataFamilies) {
    struct Case {
        GMetaFamily family;
        const char* id;
        const char* category;
        const char* weights;
        bool variable;
    };
    const Case cases[] = {
        {family("Dancing Script", "handwriting", {400, 500, 600, 700}), "dancing-script", "handwriting",
         "400,500,600,700", true},
        {family("PT Sans", "Serif", {400, 700, 400}), "pt-sans", "Serif", "400,700,400", false},
        {family("\xC3\x89TOILE Sans", std::nullopt, {}), "\xC3\x89toile-sans", "sans-serif", "400", false},
        {family("Big", "display", {4294967696LL, -1, 700, 700}), "big", "display", "400,4294967295,700,700", true},
    };
    for (const auto& c : cases) {
        auto e = entry_from_metadata(c.family);
        EXPECT_EQ(e.id, c.id);
        EXPECT_EQ(e.family, c.family.family);
        EXPECT_EQ(e.category, c.category) << c.id;
        EXPECT_EQ(numbers(e.weights), c.weights) << c.id;
        EXPECT_EQ(e.is_variable, c.variable) << c.id;
    }
    auto e = entry_from_metadata(family("Inter", "sans-serif", {400}, {1}, {"latin", "greek"}));
    EXPECT_EQ(entry_json_text(e),
              R"({"source":"google","id":"inter","family":"Inter","category":"sans-serif","license":"OFL",)"
              R"("weights":[400],"styles":["normal"],"isVariable":false,"designer":"","free":true,"downloadUrl":null,)"
              R"("purchaseUrl":null,"foundry":"Google Fonts","price":"Free","popularity":0,)"
              R"("licenseUrl":"https://scripts.sil.org/OFL","subsets":["latin","greek"]})");
}

TEST(GoogleCatalogEntries, FromFallbackRows) {
    struct Case {
        std::vector<std::string> variants;
        const char* weights;
        bool variable;
    };
    const Case cases[] = {
        {{"400", "700", "400italic", "700italic"}, "400,700", false},
        {{"regular", "italic"}, "400", false},
        {{"100", "200italicitalic", "+300", "0400", "500 ", "-600", "+", "", "4294967295", "4294967296"},
         "100,200,300,400,4294967295", true},
        {{"900", "100", "900"}, "100,900", false},
        {{}, "400", false},
    };
    for (const auto& c : cases) {
        auto e = entry_from_row({.family = "Open Sans", .category = "Sans-Serif", .variants = c.variants});
        EXPECT_EQ(numbers(e.weights), c.weights) << c.weights;
        EXPECT_EQ(e.is_variable, c.variable) << c.weights;
        EXPECT_EQ(e.id, "open-sans");
        EXPECT_EQ(e.category, "Sans-Serif");
        EXPECT_TRUE(e.subsets.empty());
        EXPECT_EQ(e.foundry, "Google Fonts");
    }
}

std::string rows_text(const std::vector<GoogleFontInfo>& rows) {
    std::string out;
    for (const auto& r : rows) {
        out += r.family + "|" + r.category + "|";
        for (const auto& v : r.variants) out += v + " ";
        out += ";";
    }
    return out;
}

TEST(GoogleFontRows, FromMetadataSortedStably) {
    std::vector<GMetaFamily> families = {
        family("b", "SERIF", {}),
        family("\xC3\x89mile", std::nullopt, {700}, {1}),
        family("B", "Display", {400}, {0, 2}),
        family("a", "x", {-5, 300}, {1, 0}),
        family("ab", "\xC3\x89T", {100}, {3}),
    };
    EXPECT_EQ(rows_text(rows_from_metadata(families)),
              "a|x|-5italic -5 300italic 300 ;ab|\xC3\xA9t|100 ;b|serif|400 400italic ;B|display|400 400 ;"
              "\xC3\x89mile|sans-serif|700italic ;");
}

TEST(GoogleFontRows, FromTheFontsourceList) {
    struct Case {
        const char* label;
        const char* body;
        const char* rows;
    };
    const Case cases[] = {
        {"no styles gives upright and italic",
         R"([{"id":"z","family":"Zeta","category":"Serif","weights":[700,300]},{"id":"a","family":"Alpha","category":"c"}])",
         "Zeta|Serif|700 700italic 300 300italic ;Alpha|c|400 400italic ;"},
        {"only exactly italic", R"([{"id":"a","family":"A","category":"c","weights":[400],"styles":["Italic","normal","italic"]}])",
         "A|c|400 400 400italic ;"},
        {"empty", "[]", ""},
        {"no id", R"([{"family":"A","category":"c"}])", "error: missing field `id` at line 1 column 30"},
        {"category null", R"([{"id":"a","family":"A","category":null}])",
         "error: invalid type: null, expected a string at line 1 column 39"},
    };
    for (const auto& c : cases) {
        auto rows = fontsource_font_rows(c.body);
        EXPECT_EQ(rows.ok() ? rows_text(*rows) : "error: " + rows.error().detail, c.rows) << c.label;
    }
}

TEST(GoogleFontRows, OfflineListIsTheBuiltInTable) {
    auto rows = offline_font_list();
    ASSERT_EQ(rows.size(), 32u);
    EXPECT_EQ(rows_text({rows[0], rows[1], rows[31]}),
              "ABeeZee|sans-serif|400 400italic ;Arvo|serif|400 700 400italic 700italic ;"
              "Work Sans|sans-serif|100 200 300 400 500 600 700 800 900 ;");
    EXPECT_EQ(rows[23].family, "PT Sans");
    EXPECT_EQ(rows[29].family, "Source Sans 3");
}

}  // namespace
}  // namespace zelk::marketplace::google_fonts
