/*
 * Checks how a smart-collection rule, given as JSON text, becomes an SQL condition. rule_condition
 * maps known fields and operators to fixed SQL pieces and puts each value into a parameter list,
 * one question mark per value and in the same order. Clauses on unknown fields or with unknown
 * operators are dropped, and a rule with no clause left is refused. Every refusal shown here gives
 * the same message. rule_value_to_sql, tested on its own at the end, decides the SQL type of a
 * value.
 */
#include "db/smart_rules.h"

#include <gtest/gtest.h>

#include <cmath>


namespace zelk::db {
namespace {

// The params are compared by type as well as value, so the integer 1 and the real 1.0 would be a
// mismatch.
struct ConditionCase {
    const char* rule;
    const char* where;
    std::vector<RuleParam> params;
};

TEST(SmartRules, BuildsConditionsFromTheFixedFieldTable) {
    // Booleans become the integers 1 and 0, matching flag columns. "contains" wraps the value in
    // percent signs and leaves the underscore as it is, so the pattern for a_c also matches abc.
    // In the positional form the outer array holds just the list of clauses, and a clause may be
    // an array of field, operator and value in that order or an object with its keys in any order.
    const std::vector<ConditionCase> cases = {
        {R"({"rules":[{"field":"category","op":"eq","value":"serif"}]})", "category = ?", {std::string("serif")}},
        {R"({"rules":[{"field":"isVariable","op":"eq","value":true},{"field":"weightClass","op":"gt","value":500}]})",
         "is_variable = ? AND weight_class > ?", {std::int64_t{1}, std::int64_t{500}}},
        {R"({"rules":[{"field":"familyName","op":"contains","value":"a_c"}]})", "family_name LIKE ?", {std::string("%a_c%")}},
        {R"({"rules":[{"field":"licenseType","op":"ne","value":"ofl"}]})", "license_type != ?", {std::string("ofl")}},
        {R"({"rules":[{"field":"widthClass","op":"lt","value":5.5}]})", "width_class < ?", {5.5}},
        {R"({"rules":[{"field":"isMono","op":"eq","value":false}]})", "is_mono = ?", {std::int64_t{0}}},
        // unknown operator next to a valid clause: the valid one alone decides
        {R"({"rules":[{"field":"format","op":"like","value":"x"},{"field":"format","op":"eq","value":"otf"}]})",
         "format = ?", {std::string("otf")}},
        // unknown field: its operator and value are not looked at
        {R"({"rules":[{"field":"size","op":"eq","value":null},{"field":"isSerif","op":"eq","value":1}]})",
         "is_serif = ?", {std::int64_t{1}}},
        // positional forms
        {R"([[["designer","eq","Ann"],{"op":"contains","value":"Co","field":"manufacturer"}]])",
         "designer = ? AND manufacturer LIKE ?", {std::string("Ann"), std::string("%Co%")}},
        // extra keys are skipped, also when given twice
        {R"({"x":1,"rules":[{"field":"vendorId","op":"eq","value":"ADBE","note":{},"note":2}],"x":2})",
         "vendor_id = ?", {std::string("ADBE")}},
        {" {\"rules\":[{\"field\":\"isItalic\",\"op\":\"eq\",\"value\":true}]} \n\t", "is_italic = ?", {std::int64_t{1}}},
    };
    for (const auto& c : cases) {
        auto got = rule_condition(c.rule);
        // The condition and its parameters are read next, so a refused rule has to stop the test.
        ASSERT_TRUE(got.ok()) << c.rule << ": " << got.error().display();
        EXPECT_EQ(got->where, c.where) << c.rule;
        EXPECT_EQ(got->params, c.params) << c.rule;
    }
}

// The message is part of the contract: it is the same for broken JSON, a wrong shape and a rule
// with nothing usable in it.
TEST(SmartRules, RefusesUnusableRulesWithOneMessage) {
    // A repeated key is refused when it is one the rule uses, such as rules, field or value, while
    // repeated extra keys pass in the test above. A clause must be complete even if its field is
    // unknown, and a positional clause has exactly three items. Field and operator names match by
    // exact case, and a byte order mark at the start isn't skipped. Null, arrays and objects can't
    // be compared with a column, so on a known field they refuse the rule.
    const std::vector<const char*> refused = {
        "",
        "not json",
        "{\"rules\":[]}",
        "[[]]",
        "{}",
        "{\"rules\":{}}",
        "{\"rules\":[{\"field\":\"size\",\"op\":\"eq\",\"value\":1}]}",
        "{\"rules\":[{\"field\":\"weightClass\",\"op\":\"eq\",\"value\":null}]}",
        "{\"rules\":[{\"field\":\"weightClass\",\"op\":\"eq\",\"value\":[400]}]}",
        "{\"rules\":[{\"field\":\"weightClass\",\"op\":\"gt\",\"value\":{\"a\":1}}]}",
        "{\"rules\":[{\"field\":\"familyName\",\"op\":\"contains\",\"value\":5}]}",
        "{\"rules\":[{\"field\":\"unknown\",\"op\":\"eq\"}]}",
        "{\"rules\":[{\"field\":\"category\",\"op\":\"eq\",\"value\":\"serif\"}]} x",
        "{\"rules\":[{\"field\":\"category\",\"op\":\"eq\",\"value\":\"serif\"}]}{}",
        "{\"rules\":[],\"rules\":[{\"field\":\"category\",\"op\":\"eq\",\"value\":\"serif\"}]}",
        "{\"rules\":[{\"field\":\"category\",\"field\":\"format\",\"op\":\"eq\",\"value\":\"ttf\"}]}",
        "{\"rules\":[{\"field\":\"category\",\"op\":\"eq\",\"value\":1,\"value\":2}]}",
        "{\"rules\":[{\"field\":7,\"op\":\"eq\",\"value\":1}]}",
        "{\"rules\":[{\"field\":\"category\",\"op\":true,\"value\":1}]}",
        "{\"rules\":[[\"category\",\"eq\"]]}",
        "{\"rules\":[[\"category\",\"eq\",\"serif\",1]]}",
        "[[[\"category\",\"eq\",\"serif\"]],1]",
        "{\"rules\":[\"category\"]}",
        "\xEF\xBB\xBF{\"rules\":[{\"field\":\"category\",\"op\":\"eq\",\"value\":\"serif\"}]}",
        "{\"rules\":[{\"field\":\"Category\",\"op\":\"eq\",\"value\":\"serif\"}]}",
        "{\"rules\":[{\"field\":\"category\",\"op\":\"EQ\",\"value\":\"serif\"}]}",
    };
    for (const char* rule : refused) {
        auto got = rule_condition(rule);
        ASSERT_FALSE(got.ok()) << rule;
        EXPECT_EQ(got.error().display(), "invalid smart-collection rule") << rule;
    }
}

TEST(SmartRules, DeeplyNestedValuesAreRefusedNotFollowed) {
    // 200000 levels would exhaust the stack of a parser that recursed without a limit. The depth
    // has to be checked even where the value is going to be ignored, as it is for an unknown field
    // and for an extra key.
    std::string deep = std::string(200000, '[') + std::string(200000, ']');
    for (const std::string& rule : {R"({"rules":[{"field":"size","op":"eq","value":)" + deep + "}]}",
                                    R"({"rules":[{"field":"size","op":"eq","value":1}],"x":)" + deep + "}"}) {
        auto got = rule_condition(rule);
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error().display(), "invalid smart-collection rule");
    }
    // A hundred levels stay within the limit, so the ignored value does no harm and the isMono
    // clause alone makes the rule valid.
    std::string nested = std::string(100, '[') + std::string(100, ']');
    auto ok = rule_condition(R"({"rules":[{"field":"size","op":"eq","value":)" + nested +
                             R"(},{"field":"isMono","op":"eq","value":true}]})");
    EXPECT_TRUE(ok.ok());
}

TEST(SmartRules, TextOfARuleNeverReachesTheCondition) {
    // The field is looked up, not copied, so this text is just an unknown name. With its only
    // clause dropped, the rule is refused; the same holds for the operator below.
    auto field = rule_condition(R"({"rules":[{"field":"family_name; DROP TABLE fonts","op":"eq","value":"x"}]})");
    EXPECT_FALSE(field.ok());
    auto op = rule_condition(R"({"rules":[{"field":"familyName","op":"= 1; DROP TABLE fonts; --","value":"x"}]})");
    EXPECT_FALSE(op.ok());
    auto value = rule_condition(R"({"rules":[{"field":"familyName","op":"eq","value":"x'; DROP TABLE fonts; --"}]})");
    ASSERT_TRUE(value.ok());
    // The value is found unchanged in the parameters, quote included, and the condition has a
    // question mark where it belongs.
    EXPECT_EQ(value->where, "family_name = ?");
    EXPECT_EQ(value->params, std::vector<RuleParam>{std::string("x'; DROP TABLE fonts; --")});
}

// Fixes where integers end: 2^63 - 1 is the last one kept as int64, and 2^63 already becomes a
// real. 2^64 - 1 isn't exact as a double and rounds to 2^64, so the two largest inputs give the
// same parameter.
TEST(SmartRules, ValueConversion) {
    EXPECT_EQ(rule_value_to_sql(Json(true)), RuleParam(std::int64_t{1}));
    EXPECT_EQ(rule_value_to_sql(Json::parse("-9223372036854775808")),
              RuleParam(std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(rule_value_to_sql(Json::parse("9223372036854775807")),
              RuleParam(std::numeric_limits<std::int64_t>::max()));
    EXPECT_EQ(rule_value_to_sql(Json::parse("9223372036854775808")), RuleParam(9223372036854775808.0));
    EXPECT_EQ(rule_value_to_sql(Json::parse("18446744073709551615")), RuleParam(18446744073709551615.0));
    EXPECT_EQ(rule_value_to_sql(Json::parse("18446744073709551616")), RuleParam(18446744073709551616.0));
    // A fraction or an exponent makes the number real even when its value is whole, and a number
    // in quotes stays text.
    EXPECT_EQ(rule_value_to_sql(Json::parse("400.0")), RuleParam(400.0));
    EXPECT_EQ(rule_value_to_sql(Json::parse("4e2")), RuleParam(400.0));
    EXPECT_EQ(rule_value_to_sql(Json("400")), RuleParam(std::string("400")));
    // No value means the clause can't be built; it is not the same as SQL NULL.
    EXPECT_FALSE(rule_value_to_sql(Json()).has_value());
    EXPECT_FALSE(rule_value_to_sql(Json::array()).has_value());
    EXPECT_FALSE(rule_value_to_sql(Json::object()).has_value());
}

}  // namespace
}  // namespace zelk::db
