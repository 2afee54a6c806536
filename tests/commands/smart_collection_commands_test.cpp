#include <gtest/gtest.h>

#include "support/library_fixture.h"

namespace zelk::commands {
namespace {
using db::FontCategory;
using db::FontRecord;

// Fonts chosen so that every row of the evaluation table tells cases apart.
FontRecord rule_font(const std::string& id, const std::string& family, const std::string& style, FontCategory category,
                     std::uint16_t weight, bool variable, const std::string& license_type) {
    FontRecord f = test::sample_font(id, family, style);
    f.category = category;
    f.weight_class = weight;
    f.is_variable = variable;
    f.license_type = license_type;
    return f;
}

struct RuleCatalog : test::LibraryFixture {
    RuleCatalog() {
        using enum FontCategory;
        add_fonts({
            rule_font("k", "Kelp Sans", "Regular", SansSerif, 400, true, "ofl"),
            rule_font("s", "SANSKRIT DISPLAY", "Regular", Display, 700, true, ""),
            rule_font("a", "abc", "Regular", Serif, 400, false, "mit"),
            rule_font("bb", "Bodoni", "bold", Serif, 600, true, ""),
            rule_font("ba", "bodoni", "Black", Serif, 900, false, ""),
            rule_font("m", "Mono Light", "Regular", Monospace, 300, false, "apache"),
        });
    }
    // The ids a smart collection with this rule lists, in list order.
    Result<std::vector<std::string>> select(const std::string& rule) {
        Json created = ok("create_collection", Json{{"name", "r"}, {"collectionType", "smart"}, {"ruleJson", rule}}.dump());
        auto r = call("list_collection_fonts", Json{{"collectionId", created}}.dump());
        if (!r.ok) return AppError::message(r.error_text);
        std::vector<std::string> ids;
        for (const auto& f : Json::parse(r.json)) ids.push_back(f["id"].get<std::string>());
        return ids;
    }
};

TEST(SmartRuleEvaluation, SelectsFontsInFamilyThenStyleOrder) {
    RuleCatalog cat;
    const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
        {R"({"rules":[{"field":"category","op":"eq","value":"serif"}]})", {"a", "ba", "bb"}},
        {R"({"rules":[{"field":"isVariable","op":"eq","value":true},{"field":"weightClass","op":"gt","value":500}]})",
         {"bb", "s"}},
        {R"({"rules":[{"field":"isVariable","op":"eq","value":false}]})", {"a", "ba", "m"}},
        {R"({"rules":[{"field":"familyName","op":"contains","value":"sans"}]})", {"k", "s"}},
        {R"({"rules":[{"field":"familyName","op":"contains","value":"a_c"}]})", {"a"}},
        {R"({"rules":[{"field":"familyName","op":"eq","value":"bodoni"}]})", {"ba"}},
        {R"({"rules":[{"field":"licenseType","op":"ne","value":"ofl"}]})", {"a", "m"}},
        {R"({"rules":[{"field":"licenseType","op":"eq","value":"ofl"}]})", {"k"}},
        {R"({"rules":[{"field":"weightClass","op":"eq","value":400.0}]})", {"a", "k"}},
        {R"({"rules":[{"field":"weightClass","op":"eq","value":"400"}]})", {"a", "k"}},
        {R"({"rules":[{"field":"weightClass","op":"lt","value":350.5}]})", {"m"}},
        {R"({"rules":[{"field":"category","op":"like","value":"x"},{"field":"category","op":"eq","value":"display"}]})",
         {"s"}},
        {R"([[["category","eq","monospace"]]])", {"m"}},
        {R"({"rules":[{"field":"category","op":"eq","value":"Serif"}]})", {}},
        {R"({"rules":[{"field":"familyName","op":"eq","value":"x'; DROP TABLE fonts; --"}]})", {}},
    };
    for (const auto& [rule, want] : cases) {
        auto got = cat.select(rule);
        ASSERT_TRUE(got.ok()) << rule << ": " << got.error().display();
        EXPECT_EQ(got.value(), want) << rule;
    }
    EXPECT_EQ(cat.count("SELECT COUNT(*) FROM fonts"), 6);
}

TEST(SmartRuleEvaluation, RefusedRulesAndSqlInRulesChangeNothing) {
    RuleCatalog cat;
    for (const char* rule : {
             R"({"rules":[]})",
             R"({"rules":[{"field":"size","op":"eq","value":1}]})",
             R"({"rules":[{"field":"weightClass","op":"eq","value":null}]})",
             R"({"rules":[{"field":"size","op":"eq"}]})",
             R"({"rules":[{"field":"family_name; DROP TABLE fonts","op":"eq","value":"x"}]})",
             R"({"rules":[{"field":"familyName","op":"eq 1 OR 1=1; DROP TABLE fonts; --","value":"x"}]})",
             "family_name; DROP TABLE fonts",
         }) {
        auto got = cat.select(rule);
        ASSERT_FALSE(got.ok()) << rule;
        EXPECT_EQ(got.error().detail, "invalid smart-collection rule") << rule;
    }
    EXPECT_EQ(cat.count("SELECT COUNT(*) FROM fonts"), 6);
    // The stored rule text stays as it was given.
    EXPECT_EQ(cat.count("SELECT COUNT(*) FROM collections WHERE rule_json = 'family_name; DROP TABLE fonts'"), 1);
}

TEST(SmartRuleEvaluation, AnAndChainPastSqliteDepthIsADatabaseError) {
    RuleCatalog cat;
    Json clauses = Json::array();
    for (int i = 0; i < 1100; ++i) clauses.push_back({{"field", "weightClass"}, {"op", "gt"}, {"value", 0}});
    auto got = cat.select(Json{{"rules", clauses}}.dump());
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().detail.rfind("database error: ", 0), 0u) << got.error().detail;
}

}  // namespace
}  // namespace zelk::commands
