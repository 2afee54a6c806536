#pragma once
// The smart-collection rule language: reading a stored rule text and turning it into a WHERE
// condition over fixed column names with every value bound as a parameter. Nothing of the rule
// text itself ever becomes SQL.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "db/font_record.h"

namespace zelk::db {

class Connection;

inline constexpr const char* INVALID_RULE = "invalid smart-collection rule";

struct RuleClause {
    std::string field;
    std::string op;
    Json value;  // any JSON value; an explicit null counts as given
};

struct SmartRule {
    std::vector<RuleClause> rules;
};

// A value bound to one `?` of the condition.
using RuleParam = std::variant<std::int64_t, double, std::string>;

// Conditions joined with " AND " (column names from the fixed field table, `?` placeholders)
// and the parameters in placeholder order.
struct RuleCondition {
    std::string where;
    std::vector<RuleParam> params;
};

// Reads a rule text in its keyed or positional form; nullopt when the text is unreadable.
std::optional<SmartRule> read_smart_rule(std::string_view text);

// The column a rule field names, or nullopt for a field outside the fixed table.
std::optional<std::string_view> rule_field_column(std::string_view field);

// The parameter for an eq/ne/gt/lt operand; nullopt for null, arrays and objects.
std::optional<RuleParam> rule_value_to_sql(const Json& value);

// Builds the condition of a rule text, or refuses it with "invalid smart-collection rule".
Result<RuleCondition> rule_condition(std::string_view text);

// The fonts a rule selects, by family then style name ignoring ASCII case. The one evaluator
// for listing and activating a smart collection; the caller holds the Db lock.
Result<std::vector<FontRecord>> smart_collection_fonts(Connection& conn, std::string_view rule_text);

}  // namespace zelk::db
