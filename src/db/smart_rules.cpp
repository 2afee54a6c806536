/*
 * Turns the JSON rule of a smart collection into a WHERE clause with bound parameters and runs it
 * over `fonts`. The text first passes a streaming check for duplicates and depth, is then parsed
 * into a DOM and read into clauses, and each clause is translated to a column, an operator and a
 * parameter. Structural faults refuse the whole rule, while clauses with an unlisted field or
 * operator are skipped. Only column names and operators from the fixed tables enter the SQL text;
 * values are bound.
 */
#include "db/smart_rules.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "db/db.h"
#include "db/font_store.h"

namespace zelk::db {
namespace {

struct FieldColumn {
    std::string_view field;
    std::string_view column;
};

// Column names cannot be bound as parameters, so this table decides which ones may enter the SQL.
// Field names are matched exactly, including case.
constexpr std::array<FieldColumn, 13> FIELD_COLUMNS{{
    {"familyName", "family_name"},
    {"category", "category"},
    {"format", "format"},
    {"isMono", "is_mono"},
    {"isSerif", "is_serif"},
    {"isItalic", "is_italic"},
    {"isVariable", "is_variable"},
    {"vendorId", "vendor_id"},
    {"designer", "designer"},
    {"manufacturer", "manufacturer"},
    {"widthClass", "width_class"},
    {"weightClass", "weight_class"},
    {"licenseType", "license_type"},
}};

struct OperatorForm {
    std::string_view op;
    std::string_view sql;  // put after the column name
};

// Each form holds exactly one placeholder. Building the condition relies on that, as it adds one
// parameter per clause.
constexpr std::array<OperatorForm, 5> OPERATORS{{
    {"eq", " = ?"},
    {"ne", " != ?"},
    {"gt", " > ?"},
    {"lt", " < ?"},
    {"contains", " LIKE ?"},
}};

// Stored rules come from other machines too; copying a value nested without bound would
// overflow the stack.
constexpr std::size_t MAX_NESTING = 128;

// The DOM parser keeps the last of two equal keys; the rule format refuses a listed key given
// twice, so a first SAX pass looks for exactly those duplicates, and for runaway nesting.
class RuleShapeCheck {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    // Set when the check itself stops the parse, for a duplicate or for depth. A syntax error
    // leaves it false but still makes sax_parse return false, so the caller tests both.
    bool refused = false;

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(number_integer_t) { return scalar(); }
    bool number_unsigned(number_unsigned_t) { return scalar(); }
    bool number_float(number_float_t, const string_t&) { return scalar(); }
    bool string(string_t&) { return scalar(); }
    bool binary(binary_t&) { return scalar(); }
    bool start_object(std::size_t) { return open(true); }
    bool start_array(std::size_t) { return open(false); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    // The key is kept in the frame because the role of the value that follows depends on it. Only
    // listed keys are tracked; others may repeat.
    bool key(string_t& k) {
        Frame& f = frames_.back();
        f.key = k;
        bool listed = (f.role == Role::Rule && k == "rules") ||
                      (f.role == Role::Clause && (k == "field" || k == "op" || k == "value"));
        if (!listed) return true;
        if (std::find(f.seen.begin(), f.seen.end(), k) != f.seen.end()) {
            refused = true;
            return false;
        }
        f.seen.push_back(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
    // The top value is a Rule when it is an object and RulePositional when it is an array. Rules
    // is the clause list inside either, and Clause is a clause written as an object. Other covers
    // the rest, including clauses written as arrays, which have no keys to check.
    enum class Role { Rule, RulePositional, Rules, Clause, Other };
    struct Frame {
        Role role;
        bool is_object;
        // Number of finished elements when the frame is an array; it stays 0 for an object.
        std::size_t index = 0;
        std::string key;
        std::vector<std::string> seen;
    };

    // Must run before the new frame is pushed, as it looks at the parent. In
    // {"rules":[{"field":"format"}]} the outer object is a Rule, the array under "rules" is Rules
    // and the inner object is a Clause. An object given as a clause's value becomes Other, so its
    // own "field" keys are not checked.
    Role child_role(bool is_object) const {
        if (frames_.empty()) return is_object ? Role::Rule : Role::RulePositional;
        const Frame& p = frames_.back();
        switch (p.role) {
            case Role::Rule: return p.key == "rules" ? Role::Rules : Role::Other;
            case Role::RulePositional: return p.index == 0 ? Role::Rules : Role::Other;
            case Role::Rules: return is_object ? Role::Clause : Role::Other;
            default: return Role::Other;
        }
    }
    bool open(bool is_object) {
        // 128 open containers are accepted; opening one more is refused.
        if (frames_.size() >= MAX_NESTING) {
            refused = true;
            return false;
        }
        frames_.push_back(Frame{child_role(is_object), is_object, 0, {}, {}});
        return true;
    }
    bool close() {
        // After the pop the parent is on top, so the closed container counts as one finished
        // element of it.
        frames_.pop_back();
        return scalar();
    }
    bool scalar() {
        if (!frames_.empty() && !frames_.back().is_object) ++frames_.back().index;
        return true;
    }

    std::vector<Frame> frames_;
};

// Accepts {"field", "op", "value"}, where extra keys are ignored, or an array of exactly those
// three in that order. The value may be of any type here, even null; it is judged only when it is
// converted for SQL.
std::optional<RuleClause> read_clause(const Json& v) {
    const Json* field = nullptr;
    const Json* op = nullptr;
    const Json* value = nullptr;
    if (v.is_object()) {
        auto f = v.find("field"), o = v.find("op"), x = v.find("value");
        if (f == v.end() || o == v.end() || x == v.end()) return std::nullopt;
        field = &*f;
        op = &*o;
        value = &*x;
    } else if (v.is_array() && v.size() == 3) {
        field = &v[0];
        op = &v[1];
        value = &v[2];
    } else {
        return std::nullopt;
    }
    if (!field->is_string() || !op->is_string()) return std::nullopt;
    return RuleClause{field->get<std::string>(), op->get<std::string>(), *value};
}

}  // namespace

std::optional<SmartRule> read_smart_rule(std::string_view text) {
    // The JSON reader would skip a byte-order mark; a rule text is plain JSON.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    RuleShapeCheck check;
    // This has to precede the DOM parse: it bounds the nesting, and the DOM no longer shows that a
    // key was given twice.
    if (!Json::sax_parse(text, &check) || check.refused) return std::nullopt;
    // The third argument turns exceptions off, so a failure comes back as a discarded value.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) return std::nullopt;

    const Json* clauses = nullptr;
    if (doc.is_object()) {
        auto it = doc.find("rules");
        if (it == doc.end()) return std::nullopt;
        clauses = &*it;
    } else if (doc.is_array() && doc.size() == 1) {
        clauses = &doc[0];
    } else {
        return std::nullopt;
    }
    if (!clauses->is_array()) return std::nullopt;

    SmartRule rule;
    // One malformed clause refuses the whole rule rather than leaving a shorter one that selects
    // other faces.
    for (const Json& c : *clauses) {
        auto clause = read_clause(c);
        if (!clause) return std::nullopt;
        rule.rules.push_back(std::move(*clause));
    }
    return rule;
}

std::optional<std::string_view> rule_field_column(std::string_view field) {
    for (const auto& fc : FIELD_COLUMNS)
        if (fc.field == field) return fc.column;
    return std::nullopt;
}

// Booleans become 1 or 0, as the is_* columns store them. The parser types a plain 400 as
// unsigned, which ends up as a 64-bit integer like a negative number does; only values above
// 9223372036854775807 become doubles, with possible loss of precision. Null, arrays and objects
// have no SQL form and give nullopt.
std::optional<RuleParam> rule_value_to_sql(const Json& value) {
    switch (value.type()) {
        case Json::value_t::boolean: return RuleParam(std::int64_t{value.get<bool>() ? 1 : 0});
        case Json::value_t::number_integer: return RuleParam(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            auto u = value.get<std::uint64_t>();
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return RuleParam(static_cast<std::int64_t>(u));
            return RuleParam(static_cast<double>(u));
        }
        case Json::value_t::number_float: return RuleParam(value.get<double>());
        case Json::value_t::string: return RuleParam(value.get<std::string>());
        default: return std::nullopt;
    }
}

// For the clauses weightClass gt 500 and familyName contains "Sans", `where` becomes "weight_class
// > ? AND family_name LIKE ?" with the parameters 500 and "%Sans%".
Result<RuleCondition> rule_condition(std::string_view text) {
    auto refused = [] { return AppError::message(INVALID_RULE); };
    auto rule = read_smart_rule(text);
    if (!rule || rule->rules.empty()) return refused();

    RuleCondition out;
    for (const RuleClause& clause : rule->rules) {
        auto column = rule_field_column(clause.field);
        // A skipped clause never has its value examined, so a null value beside an unlisted field
        // does not refuse the rule.
        if (!column) continue;
        auto form = std::find_if(OPERATORS.begin(), OPERATORS.end(),
                                 [&](const OperatorForm& o) { return o.op == clause.op; });
        if (form == OPERATORS.end()) continue;

        RuleParam param;
        if (form->op == "contains") {
            if (!clause.value.is_string()) return refused();
            // '%' and '_' in the value keep their LIKE meaning.
            param = "%" + clause.value.get<std::string>() + "%";
        } else {
            auto converted = rule_value_to_sql(clause.value);
            if (!converted) return refused();
            param = std::move(*converted);
        }
        // Skipped clauses add no parameter, so this is true exactly when a condition already
        // stands in `where`.
        if (!out.params.empty()) out.where += " AND ";
        out.where.append(*column).append(form->sql);
        out.params.push_back(std::move(param));
    }
    // If every clause was skipped, `where` is empty and would leave the SELECT with invalid
    // syntax, so the rule is refused.
    if (out.params.empty()) return refused();
    return out;
}

Result<std::vector<FontRecord>> smart_collection_fonts(Connection& conn, std::string_view rule_text) {
    ZELK_TRY(auto cond, rule_condition(rule_text));
    ZELK_TRY(auto st, conn.prepare("SELECT " + std::string(FONT_COLUMNS) + " FROM fonts WHERE " + cond.where +
                                   " ORDER BY family_name COLLATE NOCASE, subfamily_name COLLATE NOCASE"));
    for (std::size_t i = 0; i < cond.params.size(); ++i) {
        int index = static_cast<int>(i + 1);
        // Each alternative is bound with its own SQL type, integer, real or text, at the position
        // its placeholder has in `where`.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int64_t>) st.bind_int64(index, v);
                else if constexpr (std::is_same_v<T, double>) st.bind_double(index, v);
                else st.bind_text(index, v);
            },
            cond.params[i]);
    }
    return collect_rows<FontRecord>(st, font_from_row);
}

}  // namespace zelk::db
