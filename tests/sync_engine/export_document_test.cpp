#include "sync_engine/export_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zelk::sync_engine {
namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(ZELK_TEST_FIXTURES) + "/user_data/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

ExportDocument empty_document() {
    ExportDocument d;
    d.exportedAt = "2026-12-17T10:00:00Z";
    return d;
}

ExportDocument full_document() {
    ExportDocument d = empty_document();
    d.collections = {
        {.oldId = 1, .name = "Work", .type = "static", .ruleJson = {}, .oldParentId = {}, .fontIds = {"f1", "f2"}},
        {.oldId = -7,
         .name = "Bold ones",
         .type = "smart",
         .ruleJson = R"({"field":"weight","op":"gte","value":"700"})",
         .oldParentId = 1,
         .fontIds = {}},
    };
    d.tags = {{.name = "serif", .color = "", .fontIds = {"f1"}}};
    d.favorites = {{"f2", "2026-12-01T08:00:00Z"}};
    d.samples = {{"f1", std::string("line\none \"quoted\" caf\xC3\xA9 \x01/\\")}};
    d.machineId = "m-42";
    return d;
}

TEST(ExportDocumentWriter, MatchesFixturesByteForByte) {
    struct Case {
        const char* file;
        ExportDocument document;
    };
    const Case cases[] = {{"empty.json", empty_document()}, {"full.json", full_document()}};
    for (const auto& c : cases) {
        auto text = serialize_export_document(c.document);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(text.value(), fixture(c.file)) << c.file;
    }
}

TEST(ExportDocumentWriter, RoundTripWithAndWithoutMachineId) {
    ExportDocument without = full_document();
    without.machineId.reset();
    for (const auto& d : {full_document(), without, empty_document()}) {
        auto back = parse_export_document(serialize_export_document(d).value());
        ASSERT_TRUE(back.ok()) << back.error().display();
        EXPECT_EQ(back.value(), d);
    }
}

TEST(ExportDocumentReader, AcceptsLooseButWellFormedForms) {
    struct Case {
        const char* label;
        std::string text;
    };
    const Case cases[] = {
        {"members in any order, unknown keys at every level, null machineId",
         R"({"x":{"a":[1]},"samples":[],"favorites":[["f","t"]],"tags":[{"fontIds":[],"color":"red","name":"n","y":null}],)"
         R"("collections":[{"fontIds":[],"type":"smart","name":"c","oldId":3,"z":{}}],"exportedAt":"e",)"
         R"("formatVersion":7,"machineId":null})"},
        {"array forms, six document values", R"([7,"e",[[3,"c","smart",null,null,[]]],[["n","red",[]]],[["f","t"]],[]])"},
        {"array form, seven values", R"([7,"e",[],[],[["f","t"]],[],null])"},
        {"trailing blanks", "[7,\"e\",[],[],[[\"f\",\"t\"]],[]] \t\r\n "},
    };
    for (const auto& c : cases) {
        auto d = parse_export_document(c.text);
        ASSERT_TRUE(d.ok()) << c.label << ": " << d.error().display();
        EXPECT_EQ(d.value().formatVersion, 7u) << c.label;
        EXPECT_EQ(d.value().favorites, (std::vector<TextPair>{{"f", "t"}})) << c.label;
        EXPECT_FALSE(d.value().machineId) << c.label;
    }
    auto first = parse_export_document(cases[0].text).value();
    EXPECT_EQ(first.collections.at(0).ruleJson, std::nullopt);
    EXPECT_EQ(first.collections.at(0).oldParentId, std::nullopt);
    EXPECT_EQ(first.tags.at(0).color, "red");
}

// A document of 30 lines before its closing brace, lacking `tags`.
std::string document_without_tags() {
    std::string text = "{\n  \"formatVersion\": 1,\n  \"exportedAt\": \"e\",\n  \"collections\": [],\n";
    text += "  \"favorites\": [\n";
    for (int i = 0; i < 23; ++i) text += "    [\"f" + std::to_string(i) + "\", \"t\"]" + (i < 22 ? ",\n" : "\n");
    text += "  ],\n  \"samples\": []\n}";
    return text;
}

TEST(ExportDocumentReader, RefusesWithExactMessages) {
    const std::string head = R"({"formatVersion":1,"exportedAt":"e","collections":[],)";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {document_without_tags(), "missing field `tags` at line 31 column 1"},
        {head + R"("tags":[],"tags":[],"favorites":[],"samples":[]})", "duplicate field `tags` at line 1 column 70"},
        {head + R"("tags":[{"name":"n","color":null,"fontIds":[]}],"favorites":[],"samples":[]})",
         "invalid type: null, expected a string at line 1 column 85"},
        {head + R"("tags":[],"favorites":[["f"]],"samples":[]})",
         "invalid length 1, expected a tuple of size 2 at line 1 column 81"},
        {head + R"("tags":[],"favorites":[["f","t","u"]],"samples":[]})",
         "invalid length 3, expected a tuple of size 2 at line 1 column 86"},
        {head + R"("tags":[],"favorites":[{"0":"f","1":"t"}],"samples":[]})",
         "invalid type: map, expected a tuple of size 2 at line 1 column 77"},
        {head + R"("tags":[],"favorites":null,"samples":[]})",
         "invalid type: null, expected a sequence at line 1 column 79"},
        {R"({"formatVersion":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 19"},
        {R"({"formatVersion":1.5})", "invalid type: floating point `1.5`, expected u32 at line 1 column 20"},
        {R"([1,"e",[],[],[],[]] x)", "trailing characters at line 1 column 21"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {R"([1,"e",[],[],[]])", "invalid length 5, expected struct ExportDocument with 7 elements at line 1 column 16"},
        {R"([1,"e",[],[],[],[],null,1])",
         "invalid length 8, expected struct ExportDocument with 7 elements at line 1 column 24"},
        {R"([1,"e",[[1,"c","static",null,null]],[],[],[]])",
         "invalid length 5, expected struct ExportCollection with 6 elements at line 1 column 34"},
        {R"([1,"e",[],[["n",""]],[],[]])",
         "invalid length 2, expected struct ExportTag with 3 elements at line 1 column 19"},
    };
    for (const auto& c : cases) {
        auto d = parse_export_document(c.text);
        ASSERT_FALSE(d.ok()) << c.message;
        EXPECT_EQ(d.error().kind, base::ErrorKind::Serialization) << c.message;
        EXPECT_EQ(d.error().detail, c.message);
    }
}

}  // namespace
}  // namespace zelk::sync_engine
