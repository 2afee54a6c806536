/*
 * Checks how font usages are gathered from a design document in JSON and how they are then
 * reported against the names of a font library. The first half parses literal documents and
 * flattens each usage into one string, so family, PostScript name, count and order are compared
 * together. The second half hands built usages straight to audit_answer, so a failure there cannot
 * come from the walk. Order matters in both halves, because ties in the answer keep the order of
 * the incoming table.
 */
#include "index/design_audit.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

// The usages a document yields, as "family|postscript|count" in walk order.
std::vector<std::string> usages_of(const char* document) {
    std::vector<std::string> out;
    // A malformed literal makes json::parse throw, so a typo in a case fails the test instead of
    // passing as a document without fonts.
    for (const auto& u : collect_font_usages(nlohmann::json::parse(document))) {
        out.push_back(u.family + "|" + (u.postscript_name ? *u.postscript_name : "<none>") + "|" +
                      std::to_string(u.node_count));
    }
    return out;
}

using Usages = std::vector<std::string>;

TEST(CollectFontUsages, WalkCases) {
    struct Case {
        const char* name;
        const char* document;
        Usages expected;
    };
    // A row of the table stands where its family was first met. In the "Outer" case the root
    // counts first, then member "a" raises Outer to 2, and "child" adds Inner behind it although
    // it is written first.
    const Case cases[] = {
        {"family with postscript name at depth",
         R"({"document":{"children":[[{"style":{"fontFamily":"Inter","fontPostScriptName":"Inter-Bold"}}]]}})",
         {"Inter|Inter-Bold|1"}},
        {"fontName as an object gives no family",
         R"([{"fontName":{"family":"Inter","style":"Bold"}}])", {}},
        {"fontName as text counts", R"([{"fontName":"Roboto"}])", {"Roboto|<none>|1"}},
        {"non-text fontFamily does not fall back", R"({"fontFamily":12,"fontName":"Inter"})", {}},
        {"empty family counts nothing", R"({"fontFamily":"","fontPostScriptName":"X"})", {}},
        {"fontFamily wins over fontName", R"({"fontFamily":"A","fontName":"B"})", {"A|<none>|1"}},
        {"non-text postscript name is none", R"({"fontFamily":"A","fontPostScriptName":7})", {"A|<none>|1"}},
        {"last postscript name in walk order wins; none keeps it",
         R"([{"fontFamily":"Inter","fontPostScriptName":"Inter-Regular"},
             {"fontFamily":"Inter","fontPostScriptName":"Inter-Bold"},
             {"fontFamily":"Inter"}])",
         {"Inter|Inter-Bold|3"}},
        {"an empty postscript name replaces the earlier one",
         R"([{"fontFamily":"Inter","fontPostScriptName":"Inter-Bold"},{"fontFamily":"Inter","fontPostScriptName":""}])",
         {"Inter||2"}},
        {"members are walked in byte order of their keys",
         R"({"z":{"fontFamily":"F","fontPostScriptName":"from-z"},"a":{"fontFamily":"F","fontPostScriptName":"from-a"}})",
         {"F|from-z|2"}},
        {"an object counts before its members",
         R"({"fontFamily":"Outer","child":{"fontFamily":"Inner"},"a":{"fontFamily":"Outer"}})",
         {"Outer|<none>|2", "Inner|<none>|1"}},
        {"family texts are exact", R"([{"fontFamily":"Inter"},{"fontFamily":"inter"}])",
         {"Inter|<none>|1", "inter|<none>|1"}},
        {"root string", R"("fontFamily")", {}},
        {"root number", "42", {}},
        {"root null", "null", {}},
        {"no font keys", R"({"name":"page","children":[1,true,null]})", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(usages_of(c.document), c.expected) << c.name;
}

// The last field starts false, so a true "installed" in an answer comes from audit_answer's own
// matching.
FontUsage usage(std::string family, std::optional<std::string> ps, std::uint64_t count) {
    return FontUsage{std::move(family), std::move(ps), count, false};
}

TEST(AuditAnswer, MatchesByPostscriptNameOrFamilyCaseInsensitively) {
    // Families come first, PostScript names second, both in lower case.
    LibraryNames library{{"inter", "straße"}, {"roboto-bold"}};
    std::vector<FontUsage> usages = {
        usage("Inter", std::nullopt, 1),
        usage("inter", std::nullopt, 2),
        usage("Missing", "Roboto-Bold", 1),   // found through the PostScript name alone
        usage("Gone", "Gone-Regular", 5),
        usage("STRASSE", std::nullopt, 1),    // full mapping of ß does not go upward
        usage("STRAẞE", std::nullopt, 1),     // capital sharp s lower-cases to ß
        usage(" inter", std::nullopt, 1),     // nothing is trimmed
    };
    auto answer = audit_answer(std::move(usages), library);
    EXPECT_EQ(answer["totalFonts"], 7);
    // Both totals count rows, not nodes: seven rows hold 12 nodes, and the three missing ones are
    // Gone, STRASSE and " inter".
    EXPECT_EQ(answer["missingCount"], 3);
    std::vector<std::string> order;
    for (const auto& u : answer["usages"]) {
        order.push_back(u["family"].get<std::string>() + (u["installed"].get<bool>() ? "+" : "-"));
    }
    // Installed first, then by count, largest first; ties keep the table's order.
    EXPECT_EQ(order, (std::vector<std::string>{"inter+", "Inter+", "Missing+", "STRAẞE+", "Gone-", "STRASSE-",
                                               " inter-"}));
}

TEST(AuditAnswer, WritesTheKeysInOrder) {
    auto answer = audit_answer({usage("Inter", "Inter-Bold", 3), usage("X", std::nullopt, 1)}, LibraryNames{});
    // This key order is not alphabetical, so the answer needs a JSON type that keeps insertion
    // order, which the default nlohmann::json does not.
    EXPECT_EQ(answer.dump(),
              R"({"usages":[{"family":"Inter","postscriptName":"Inter-Bold","nodeCount":3,"installed":false},)"
              R"({"family":"X","postscriptName":null,"nodeCount":1,"installed":false}],"totalFonts":2,"missingCount":2})");
    EXPECT_EQ(audit_answer({}, LibraryNames{}).dump(), R"({"usages":[],"totalFonts":0,"missingCount":0})");
}

}  // namespace
}  // namespace zelk::index
