/*
 * Checks the filters, order and paging of list_fonts by comparing lists of font ids. Tests store
 * faces with add, add_numbered or clone_first, then call list, which turns its optional arguments
 * into a payload and returns the ids in reply order. Comparing whole lists therefore checks the
 * matches and their order at once.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/library_fixture.h"
#include "support/sample_font.h"

namespace zelk::commands {
namespace {

using db::FontCategory;
using Ids = std::vector<std::string>;

// The list command as the front end sends it: absent arguments are left out of the payload.
class ListFonts : public ::testing::Test {
protected:
    test::LibraryFixture f;

    // The defaults matter to the filter cases: a face added without a category is sans-serif, and
    // one without a licence has an empty type.
    void add(const std::string& id, const std::string& family, const std::string& style,
             FontCategory category = FontCategory::SansSerif, const std::string& license_type = "") {
        db::FontRecord font = test::sample_font(id, family, style);
        font.category = category;
        font.license_type = license_type;
        f.add_fonts({font});
    }

    // An empty optional leaves the key out, while an empty string is sent as such; the two differ
    // for family. The arguments go by position, so {} skips one.
    Ids list(std::optional<std::string> query = {}, std::optional<std::string> category = {},
             std::optional<std::string> family = {}, std::optional<std::string> license_type = {},
             std::optional<std::int64_t> limit = {}, std::optional<std::int64_t> offset = {}) {
        Json args = Json::object();
        if (query) args["query"] = *query;
        if (category) args["category"] = *category;
        if (family) args["family"] = *family;
        if (license_type) args["licenseType"] = *license_type;
        if (limit) args["limit"] = *limit;
        if (offset) args["offset"] = *offset;
        Ids out;
        for (const auto& font : f.ok("list_fonts", args.dump())) out.push_back(font["id"]);
        return out;
    }

    void add_numbered(int count) {
        std::vector<db::FontRecord> fonts;
        for (int i = 0; i < count; ++i) {
            char id[16];
            // Five padded digits make the text order of ids and families equal the number order,
            // up to 99999.
            std::snprintf(id, sizeof id, "f%05d", i);
            fonts.push_back(test::sample_font(id, id, "Regular"));
        }
        f.add_fonts(fonts);
    }

    // `copies` more rows like f00000, written by SQLite alone: a 50,001-face catalog in moments.
    void clone_first(int copies) {
        // Both lists grow in step, so each value stands under its own column. Reading the names
        // from the schema carries new columns along without a change here.
        std::string columns, values;
        {
            auto conn = f.state.db->conn();
            auto st = conn->prepare("SELECT name FROM pragma_table_info('fonts')").value();
            while (st.step().value()) {
                const std::string name = st.column_text(0);
                if (!columns.empty()) columns += ", ", values += ", ";
                columns += name;
                // Only id and path vary, giving g00001 and a path ending in 1 for the first copy;
                // the other columns are copied as they are.
                values += name == "id" ? "printf('g%05d', n)" : name == "path" ? "path || n" : name;
            }
        }
        // The recursive part counts from 1 to copies. A count of 0 would still add one row, and
        // without f00000 in the table nothing is added.
        f.exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < " + std::to_string(copies) +
               ") INSERT INTO fonts (" + columns + ") SELECT " + values + " FROM fonts, c WHERE id = 'f00000'");
    }
};

TEST_F(ListFonts, FiltersOrderAndClamps) {
    add("1", "beta", "Bold", FontCategory::Serif, "ofl");
    add("2", "Alpha", "regular", FontCategory::Serif);
    add("3", "alpha", "Bold", FontCategory::Monospace, "mit");
    add("4", "abc", "Regular", FontCategory::Display);
    add("5", "ABC", "Italic", FontCategory::Display);
    add("6", "Zeta 100%", "Regular");
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of clair is one.
    add("7", "\xC3\x89" "clair", "Regular");

    // Families compare without ASCII case and ties go by style: 5 (Italic) before 4 (Regular), 3
    // (Bold) before 2 (regular). Éclair comes last, as its first byte lies above all ASCII
    // letters.
    const Ids all = {"5", "4", "3", "2", "1", "6", "7"};
    struct Case {
        const char* name;
        Ids got;
        Ids want;
    };
    // The list calls run while this array is built, so the loop below only compares. Offset 5 of
    // seven rows leaves 6 and 7. In the combined case "a" is found in both Alpha and beta, and
    // serif holds for just these two.
    const Case cases[] = {
        {"all, nocase order", list(), all},
        {"limit 0 gives one", list({}, {}, {}, {}, 0), {"5"}},
        {"negative limit gives one", list({}, {}, {}, {}, -3), {"5"}},
        {"offset -5 is 0", list({}, {}, {}, {}, 2, -5), {"5", "4"}},
        {"offset", list({}, {}, {}, {}, 2, 5), {"6", "7"}},
        {"offset past end", list({}, {}, {}, {}, {}, 50), {}},
        {"serif", list({}, "serif"), {"2", "1"}},
        {"Serif is no condition", list({}, "Serif"), all},
        {"script is no condition", list({}, "script"), all},
        {"sans-serif", list({}, "sans-serif"), {"6", "7"}},
        {"exact family", list({}, {}, "alpha"), {"3"}},
        {"empty family", list({}, {}, ""), {}},
        {"licence", list({}, {}, {}, "ofl"), {"1"}},
        {"empty licence is no condition", list({}, {}, {}, ""), all},
        {"query ascii nocase", list("ABC"), {"5", "4"}},
        {"query underscore is text", list("a_c"), {}},
        {"query percent is text", list("a%c"), {}},
        {"query percent found", list("100%"), {"6"}},
        {"query matches full name", list("Alpha Bold"), {"3"}},
        {"query matches postscript name", list("beta-Bold"), {"1"}},
        {"query accents folded", list("\xC3\xA9" "CLAIR"), {"7"}},
        {"query accents folded in the name", list(" eclair "), {"7"}},
        {"query style name", list("italic"), {"5"}},
        {"empty query matches all", list(""), all},
        {"combined", list("a", "serif", {}, {}, 10), {"2", "1"}},
        {"injection is only text", list("' OR 1=1 --"), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST_F(ListFonts, ListDefaultsToFiveHundred) {
    add_numbered(600);
    EXPECT_EQ(list().size(), 500u);
    EXPECT_EQ(list().front(), "f00000");
    EXPECT_EQ(list({}, {}, {}, {}, 100000).size(), 600u);
    // Of 600 faces, 598 are skipped, so the default limit of 500 finds two left.
    EXPECT_EQ(list({}, {}, {}, {}, {}, 598), (Ids{"f00598", "f00599"}));
}

TEST_F(ListFonts, ListCapsAtFiftyThousand) {
    add_numbered(1);
    // With f00000 this makes 50,001 rows, one more than the cap, so the limit of 100000 must be
    // cut to return 50,000.
    clone_first(50000);
    EXPECT_EQ(list({}, {}, {}, {}, 100000).size(), 50000u);
}

}  // namespace
}  // namespace zelk::commands
