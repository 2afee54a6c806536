#include <gtest/gtest.h>

#include "base/bounded_json.h"
#include "marketplace/fontshare/font_object.h"
#include "marketplace/google_fonts/gmeta_family.h"
#include "marketplace/title_case.h"
#include "marketplace/velvetyne/github_repos.h"

namespace zelk::marketplace {
namespace {

std::string join(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "" : ",") + t;
    return out;
}

template <typename N>
std::string join_numbers(const std::vector<N>& numbers) {
    std::string out;
    for (auto n : numbers) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

// "family|category or -|subsets|weights|styles", or "error: " and the message.
std::string gmeta(std::string_view line) {
    auto f = google_fonts::parse_gmeta_family(line);
    if (!f.ok()) return "error: " + f.error().detail;
    return f->family + "|" + f->category.value_or("-") + "|" + join(f->subsets) + "|" + join_numbers(f->weights) +
           "|" + join_numbers(f->styles);
}

TEST(GMetaFamilyLine, ReadsByTheRecordRules) {
    struct Case {
        const char* line;
        const char* read;
    };
    const Case cases[] = {
        {R"({"family":"Inter"})", "Inter|-|||"},
        {R"({"family":"Inter","category":null})", "Inter|-|||"},
        {R"( {"category":"Serif","family":"Lora","subsets":["latin","cyrillic"],"weights":[400,700],"styles":[0,1]} )",
         "Lora|Serif|latin,cyrillic|400,700|0,1"},
        {R"({"family":"X","weights":[-1,9223372036854775807,-9223372036854775808]})",
         "X|-||-1,9223372036854775807,-9223372036854775808|"},
        {R"({"family":"X","popularity":3,"fonts":{"400":{"thickness":null}}})", "X|-|||"},
        {R"(["Inter"])", "Inter|-|||"},
        {R"(["Inter",null,["latin"],[400]])", "Inter|-|latin|400|"},
        {R"(["Inter",null,[],[],[],5])",
         "error: invalid length 6, expected struct GMetaFamily with 5 elements at line 1 column 23"},
        {R"([])", "error: invalid length 0, expected struct GMetaFamily with 5 elements at line 1 column 2"},
        {R"({"category":"sans-serif"})", "error: missing field `family` at line 1 column 25"},
        {R"({"family":"A","family":"B"})", "error: duplicate field `family` at line 1 column 23"},
        {R"({"Family":"Inter"})", "error: missing field `family` at line 1 column 18"},
        {R"({"family":"X","weights":[100,400.0]})",
         "error: invalid type: floating point `400.0`, expected i64 at line 1 column 34"},
        {R"({"family":"X","weights":[1e3]})",
         "error: invalid type: floating point `1e3`, expected i64 at line 1 column 28"},
        {R"({"family":"X","weights":[9223372036854775808]})",
         "error: invalid value: integer `9223372036854775808`, expected i64 at line 1 column 44"},
        {R"({"family":"X","weights":[-9223372036854775809]})",
         "error: invalid value: integer `-9223372036854775809`, expected i64 at line 1 column 45"},
        {R"({"family":"X","styles":["normal"]})",
         "error: invalid type: string \"normal\", expected i64 at line 1 column 32"},
        {R"({"family":7})", "error: invalid type: integer `7`, expected a string at line 1 column 11"},
        {R"({"family":"X"} x)", "error: trailing characters at line 1 column 16"},
        {R"({"family":"X"},)", "error: trailing characters at line 1 column 15"},
        {R"("Inter")", "error: invalid type: string \"Inter\", expected struct GMetaFamily at line 1 column 7"},
    };
    for (const auto& c : cases) EXPECT_EQ(gmeta(c.line), c.read) << c.line;
}

// "name|description or -|url|stars;..." or "error: " and the message.
std::string repos(std::string_view body) {
    auto list = velvetyne::read_repo_list(body);
    if (!list.ok()) return "error: " + list.error().detail;
    std::string out;
    for (const auto& r : *list)
        out += r.name + "|" + r.description.value_or("-") + "|" + r.html_url + "|" + std::to_string(r.stargazers_count) + ";";
    return out;
}

TEST(GithubRepoList, ReadsWholeOrNotAtAll) {
    const std::string a = R"({"id":1,"name":"terminal-grotesque","description":"A font","html_url":"https://gh/t",)"
                          R"("stargazers_count":120,"owner":{"login":"velvetyne"},"topics":[]})";
    struct Case {
        std::string body;
        std::string read;
    };
    const Case cases[] = {
        {"[]", ""},
        {" [" + a + "] \n", "terminal-grotesque|A font|https://gh/t|120;"},
        {R"([{"name":"n","html_url":"u"}])", "n|-|u|0;"},
        {R"([{"name":"n","description":null,"html_url":"u","stargazers_count":4294967295}])", "n|-|u|4294967295;"},
        {R"([["n",null,"u"],["m","d","v",2]])", "n|-|u|0;m|d|v|2;"},
        {R"([["n","u"]])", "error: invalid length 2, expected struct GithubRepo with 4 elements at line 1 column 10"},
        {"[" + a + R"(,{"name":"n","html_url":"u","stargazers_count":-1}])",
         "error: invalid value: integer `-1`, expected u32 at line 1 column 200"},
        {R"([{"name":"n","html_url":"u","stargazers_count":4294967296}])",
         "error: invalid value: integer `4294967296`, expected u32 at line 1 column 57"},
        {R"([{"name":"n","description":"d"}])", "error: missing field `html_url` at line 1 column 31"},
        {R"({"message":"Not Found"})", "error: invalid type: map, expected a sequence at line 1 column 1"},
        {"[" + a + "] []", "error: trailing characters at line 1 column 154"},
    };
    for (const auto& c : cases) EXPECT_EQ(repos(c.body), c.read) << c.body;
}

nlohmann::json json(std::string_view text) { return base::parse_json_bounded<nlohmann::json>(text).value(); }

TEST(FontsharePage, FontListLocation) {
    struct Case {
        const char* root;
        int size;  // -1: no list
    };
    const Case cases[] = {
        {R"({"fonts":[{"slug":"a"},{"slug":"b"}]})", 2},
        {R"({"fonts":{},"data":[{"slug":"a"}]})", -1},
        {R"({"fonts":null,"data":[{"slug":"a"}]})", -1},
        {R"({"data":[{"slug":"a"}]})", 1},
        {R"({"data":{"fonts":[]}})", -1},
        {R"([{"slug":"a"}])", 1},
        {R"({"items":[]})", -1},
        {R"("fonts")", -1},
    };
    for (const auto& c : cases) {
        auto root = json(c.root);
        const auto* list = fontshare::page_font_list(root);
        EXPECT_EQ(list ? static_cast<int>(list->size()) : -1, c.size) << c.root;
    }
}

// "slug|family|category|weights|variable|designer", or "skipped".
std::string font_object(std::string_view text) {
    auto font = fontshare::read_font_object(json(text));
    if (!font) return "skipped";
    return font->slug + "|" + font->family + "|" + font->category + "|" + join_numbers(font->weights) + "|" +
           (font->is_variable ? "variable" : "static") + "|" + font->designer;
}

TEST(FontsharePage, FontObjectValues) {
    struct Case {
        const char* object;
        const char* values;
    };
    const Case cases[] = {
        {R"({"slug":"general-sans"})", "general-sans|General Sans|sans-serif|400|static|Indian Type Foundry"},
        {R"({"slug":7,"id":"zodiak"})", "zodiak|Zodiak|sans-serif|400|static|Indian Type Foundry"},
        {R"({"handle":"a--b-"})", "a--b-|A  B |sans-serif|400|static|Indian Type Foundry"},
        {R"({"name":"X"})", "skipped"},
        {R"({})", "skipped"},
        {R"([{"slug":"a"}])", "skipped"},
        {R"("a")", "skipped"},
        {R"({"slug":""})", "||sans-serif|400|static|Indian Type Foundry"},
        {R"({"slug":"a","name":"","family":"B"})", "a||sans-serif|400|static|Indian Type Foundry"},
        {R"({"slug":"a","name":1,"family":"B","title":"C"})", "a|B|sans-serif|400|static|Indian Type Foundry"},
        {R"({"slug":"a","category":5,"classification":"Serif","type":"x"})", "a|A|Serif|400|static|Indian Type Foundry"},
        {R"({"slug":"a","styles":"regular","weights":[300]})", "a|A|sans-serif|400|static|Indian Type Foundry"},
        {R"({"slug":"a","styles":[]})", "a|A|sans-serif||static|Indian Type Foundry"},
        {R"({"slug":"a","styles":[{"weight":300},400,"bold",{"weight":"700"},-1,500.5]})",
         "a|A|sans-serif|300,400|static|Indian Type Foundry"},
        {R"({"slug":"a","weights":[700,700,100]})", "a|A|sans-serif|700,700,100|static|Indian Type Foundry"},
        {R"({"slug":"a","weights":{"700":true}})", "a|A|sans-serif|400|static|Indian Type Foundry"},
        {R"({"slug":"a","weights":[4294967696,18446744073709551615]})",
         "a|A|sans-serif|400,4294967295|static|Indian Type Foundry"},
        {R"({"slug":"a","isVariable":false,"variable":true})", "a|A|sans-serif|400|variable|Indian Type Foundry"},
        {R"({"slug":"a","isVariable":"yes"})", "a|A|sans-serif|400|static|Indian Type Foundry"},
        {R"({"slug":"a","isVariable":true,"variable":false})", "a|A|sans-serif|400|variable|Indian Type Foundry"},
        {R"({"slug":"a","designers":[{"name":"Studio"}]})", "a|A|sans-serif|400|static|Indian Type Foundry"},
        {R"({"slug":"a","designers":["Studio","B"]})", "a|A|sans-serif|400|static|Studio"},
        {R"({"slug":"a","designer":null,"designerName":"N","designers":["S"]})", "a|A|sans-serif|400|static|N"},
    };
    for (const auto& c : cases) EXPECT_EQ(font_object(c.object), c.values) << c.object;
}

TEST(TitleCaseWords, UpperFirstLetterOfEachPiece) {
    struct Case {
        const char* text;
        std::u32string_view separators;
        const char* words;
    };
    const Case cases[] = {
        {"terminal-grotesque", U"-_", "Terminal Grotesque"},
        {"le_murmure", U"-_", "Le Murmure"},
        {"le_murmure--2", U"-_", "Le Murmure  2"},
        {"mourier", U"-_", "Mourier"},
        {"ending-", U"-_", "Ending "},
        {"-", U"-", " "},
        {"", U"-", ""},
        {"\xC3\x9F" "ig-mono", U"-", "SSig Mono"},  // sharp s upper-cases to two letters
        {"kEEP_rest", U"-", "KEEP_rest"},
        {"\xC3\xA9t\xC3\xA9-\xE6\xBC\xA2", U"-", "\xC3\x89t\xC3\xA9 \xE6\xBC\xA2"},
        {"\xFF" "ab-cd", U"-", "\xFF" "ab Cd"},
    };
    for (const auto& c : cases) EXPECT_EQ(title_case_words(c.text, c.separators), c.words) << c.text;
}

}  // namespace
}  // namespace zelk::marketplace
