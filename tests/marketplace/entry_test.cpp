#include "marketplace/entry.h"

#include <gtest/gtest.h>

namespace zelk::marketplace {
namespace {

MarketplaceEntry full_entry() {
    return {.source = "velvetyne",
            .id = "velvetyne-le_murmure",
            .family = "Le Murmure \"\xC3\xA9\"\\",
            .category = "display",
            .license = "OFL",
            .weights = {400, 0, 4294967295u},
            .styles = {"normal", "italic"},
            .is_variable = true,
            .designer = "Jérémy\nLandes",
            .free = true,
            .download_url = "https://example.org/releases",
            .purchase_url = "",
            .foundry = "Velvetyne",
            .price = "Free",
            .popularity = 120,
            .license_url = std::string(OFL_LICENSE_URL),
            .subsets = {"latin", "latin-ext"}};
}

MarketplaceEntry bare_entry() {
    return {.source = "google", .id = "inter", .family = "Inter", .category = "sans-serif", .license = "OFL"};
}

TEST(MarketplaceEntryJson, WrittenCompactInFieldOrder) {
    struct Case {
        const char* label;
        MarketplaceEntry entry;
        const char* text;
    };
    const Case cases[] = {
        {"no optional value", bare_entry(),
         R"({"source":"google","id":"inter","family":"Inter","category":"sans-serif","license":"OFL","weights":[],)"
         R"("styles":[],"isVariable":false,"designer":"","free":false,"downloadUrl":null,"purchaseUrl":null,)"
         R"("foundry":null,"price":null,"popularity":0})"},
        {"every value", full_entry(),
         "{\"source\":\"velvetyne\",\"id\":\"velvetyne-le_murmure\",\"family\":\"Le Murmure \\\"\xC3\xA9\\\"\\\\\","
         "\"category\":\"display\",\"license\":\"OFL\",\"weights\":[400,0,4294967295],\"styles\":[\"normal\",\"italic\"],"
         "\"isVariable\":true,\"designer\":\"J\xC3\xA9r\xC3\xA9my\\nLandes\",\"free\":true,"
         "\"downloadUrl\":\"https://example.org/releases\",\"purchaseUrl\":\"\",\"foundry\":\"Velvetyne\",\"price\":\"Free\","
         "\"popularity\":120,\"licenseUrl\":\"https://scripts.sil.org/OFL\",\"subsets\":[\"latin\",\"latin-ext\"]}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(entry_json_text(c.entry), c.text) << c.label;
        EXPECT_EQ(entry_json(c.entry).dump(), c.text) << c.label;
    }
}

TEST(MarketplaceEntryJson, RoundTripKeepsAll17Fields) {
    MarketplaceEntry with_empty_subsets = full_entry();
    with_empty_subsets.subsets.clear();
    for (const auto& entry : {full_entry(), bare_entry(), with_empty_subsets}) {
        auto back = parse_entry(entry_json_text(entry));
        ASSERT_TRUE(back.ok()) << back.error().display();
        EXPECT_EQ(back.value(), entry);
    }
}

// The bare entry's required part, and the same in array form.
constexpr const char* kRequired =
    R"("source":"google","id":"inter","family":"Inter","category":"sans-serif","license":"OFL","weights":[400],)"
    R"("styles":["normal"],"isVariable":false,"designer":"","free":true)";
constexpr const char* kValues14 = R"("google","inter","Inter","sans-serif","OFL",[400],["normal"],false,"",true,)"
                                  R"(null,null,null,"Free")";

std::string read_back(const std::string& text) {
    auto e = parse_entry(text);
    return e.ok() ? entry_json_text(e.value()) : "error: " + e.error().display();
}

TEST(MarketplaceEntryJson, ReadsStrictly) {
    const std::string req = kRequired;
    const std::string v14 = kValues14;
    const std::string read =
        R"({"source":"google","id":"inter","family":"Inter","category":"sans-serif","license":"OFL","weights":[400],)"
        R"("styles":["normal"],"isVariable":false,"designer":"","free":true,"downloadUrl":null,"purchaseUrl":null,)"
        R"("foundry":null,"price":null,"popularity":0})";
    const std::string v14_read = read.substr(0, read.size() - 28) + R"("price":"Free","popularity":0})";
    struct Case {
        std::string text;
        std::string result;  // the entry written back, or "error: " and the message
    };
    const Case cases[] = {
        {"{" + req + "}", read},
        {" \n{" + req + R"(,"downloadUrl":null,"licenseUrl":null,"subsets":[]} )", read},
        {"{" + req + R"(,"extra":{"deep":[1,2.5,null]},"Family":"X"})", read},
        {"{" + req + R"(,"popularity":4294967295})", read.substr(0, read.size() - 2) + "4294967295}"},
        // designer missing or null
        {R"({"source":"google","id":"inter","family":"Inter","category":"sans-serif","license":"OFL","weights":[],)"
         R"("styles":[],"isVariable":false,"free":true})",
         "error: serialization error: missing field `designer` at line 1 column 145"},
        {"{" + req.substr(0, req.find("\"designer\"")) + R"("designer":null,"free":true})",
         "error: serialization error: invalid type: null, expected a string at line 1 column 159"},
        {"{" + req + R"(,"popularity":-1})",
         "error: serialization error: invalid value: integer `-1`, expected u32 at line 1 column 185"},
        {"{" + req + R"(,"popularity":1.5})",
         "error: serialization error: invalid type: floating point `1.5`, expected u32 at line 1 column 186"},
        {"{" + req + R"(,"popularity":4294967296})",
         "error: serialization error: invalid value: integer `4294967296`, expected u32 at line 1 column 193"},
        {"{" + req.substr(0, req.find("[400]")) + R"([400.0],"styles":[],"isVariable":false,"designer":"","free":true})",
         "error: serialization error: invalid type: floating point `400.0`, expected u32 at line 1 column 105"},
        // a capital letter makes another key: then `family` is missing
        {"{" + std::string(R"("Family":"Inter",)") + req.substr(req.find("\"category\"")) + R"(,"source":"g","id":"i"})",
         "error: serialization error: missing field `family` at line 1 column 161"},
        {"{" + req + R"(,"source":"google"})",
         "error: serialization error: duplicate field `source` at line 1 column 179"},
        {"{" + req + R"(,"extra":1,"extra":2})", "error: serialization error: duplicate field `extra` at line 1 column 188"},
        {"{" + req + R"(,"subsets":null})",
         "error: serialization error: invalid type: null, expected a sequence at line 1 column 184"},
        {"{" + req.substr(0, req.find("false")) + R"("false","designer":"","free":true})",
         "error: serialization error: invalid type: string \"false\", expected a boolean at line 1 column 145"},
        // array forms
        {"[" + v14.substr(0, v14.rfind(',')) + "]",
         "error: serialization error: invalid length 13, expected struct MarketplaceEntry with 17 elements at line 1 "
         "column 91"},
        {"[" + v14 + "]", v14_read},
        {"[" + v14 + R"(,7,"https://l"])", v14_read.substr(0, v14_read.size() - 2) + R"(7,"licenseUrl":"https://l"})"},
        {"[" + v14 + R"(,7,"https://l","x"])",
         "error: serialization error: invalid type: string \"x\", expected a sequence at line 1 column 115"},
        {"[" + v14 + R"(,7,null,["latin"]])",
         v14_read.substr(0, v14_read.size() - 2) + R"(7,"subsets":["latin"]})"},
        {"[" + v14 + R"(,7,null,[],0])",
         "error: serialization error: invalid length 18, expected struct MarketplaceEntry with 17 elements at line 1 "
         "column 108"},
        {R"("inter")", "error: serialization error: invalid type: string \"inter\", expected struct MarketplaceEntry at "
                       "line 1 column 7"},
        {"{" + req + "} x", "error: serialization error: trailing characters at line 1 column 172"},
    };
    for (const auto& c : cases) EXPECT_EQ(read_back(c.text), c.result) << c.text;
}

TEST(CatalogSources, LabelsAreExactAndLowerCase) {
    EXPECT_EQ(kCatalogSources.size(), 6u);
    for (auto source : kCatalogSources) EXPECT_EQ(catalog_source(label(source)), source);
    EXPECT_EQ(label(CatalogSource::OpenFoundry), "openfoundry");
    EXPECT_EQ(catalog_source("iconify"), CatalogSource::Iconify);
    EXPECT_EQ(catalog_source("Google"), std::nullopt);
    EXPECT_EQ(catalog_source("google "), std::nullopt);
}

}  // namespace
}  // namespace zelk::marketplace
