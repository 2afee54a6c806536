#include "pairing/fontjoy.h"

#include <map>

#include <gtest/gtest.h>

#include "base/logging.h"
#include "pairing/embedding_store.h"
#include "support/catalog_fixture.h"
#include "support/files.h"

namespace zelk::pairing::fontjoy {
namespace {

using Vector = std::vector<float>;
using Vectors = std::map<std::string, Vector>;

struct JsonCase {
    const char* name;
    const char* json;
    Vectors expected;
};

const JsonCase kJsonCases[] = {
    {"non-numbers skipped, empty and non-arrays left out",
     R"({"Open Sans": [0.5, "x", 2], "Lobster": "text", "Abril": [], "Bad": [null, true]})",
     {{"opensans", {0.5f, 2.0f}}}},
    {"later name of one key wins", R"({"OpenSans": [2], "Open Sans": [1]})", {{"opensans", {2.0f}}}},
    {"a repeated name keeps its last value", R"({"Lato": [1], "Lato": [3]})", {{"lato", {3.0f}}}},
    {"integers and lengths kept", R"({"A": [1, -2, 3e2], "B": [7]})", {{"a", {1.0f, -2.0f, 300.0f}}, {"b", {7.0f}}}},
};

class FontjoyVectors : public ::testing::TestWithParam<JsonCase> {};

TEST_P(FontjoyVectors, MapFromJson) {
    auto map = vector_map_from_json(GetParam().json);
    ASSERT_TRUE(map.ok()) << map.error().display();
    EXPECT_EQ(Vectors(map->begin(), map->end()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontjoyVectors, ::testing::ValuesIn(kJsonCases), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(FontjoyVectorsErrors, NotJsonAndNotAnObject) {
    auto broken = vector_map_from_json("{\"A\": [1,");
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().kind, base::ErrorKind::Serialization);
    auto array = vector_map_from_json("[[1, 2]]");
    ASSERT_FALSE(array.ok());
    EXPECT_EQ(array.error().kind, base::ErrorKind::Message);
}

TEST(EmbeddingBlob, LittleEndianSingles) {
    EXPECT_EQ(embedding_blob({1.0f, -2.0f}), (std::vector<std::uint8_t>{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0}));
}

// A catalog and a resource folder in a temp folder, with the log written to a file there.
struct ColdStart : ::testing::Test {
    test::CatalogFixture catalog;
    test::TempDir resources;

    void SetUp() override { base::init_logging({.log_dir = catalog.dir / "logs", .to_stdout = false, .level = base::LogLevel::Debug}); }
    void TearDown() override { base::init_logging({.log_dir = {}, .to_stdout = false}); }

    void vectors(const std::string& json) { test::write_file(resources / std::string(kVectorsFile), json); }
    std::string log() {
        base::flush_logs();
        return test::read_all(catalog.dir / "logs" / std::string(base::kLogFileName));
    }
    std::int64_t rows() { return catalog.count("SELECT COUNT(*) FROM font_embeddings"); }
    void start() { load_cold_start(resources.path(), *catalog.db); }
};

TEST_F(ColdStart, SeedsTheCatalogFamiliesWithAVectorOnceAndFillsTheMap) {
    catalog.add_font(std::string(64, 'a'), "Open Sans");
    catalog.add_font(std::string(64, 'b'), "Open Sans", "Bold");
    catalog.add_font(std::string(64, 'c'), "Roboto");
    vectors(R"({"Open Sans": [1.0, -2.0], "Lato": [3]})");
    start();
    ASSERT_EQ(rows(), 1);
    auto guard = catalog.db->conn();
    auto row = guard->prepare("SELECT font_id, model_version, source, dim, hex(embedding), computed_at FROM font_embeddings").value();
    ASSERT_TRUE(row.step().value());
    EXPECT_EQ(row.column_text(0), "Open Sans");
    EXPECT_EQ(row.column_text(1), "fontjoy-200");
    EXPECT_EQ(row.column_text(2), "fontjoy");
    EXPECT_EQ(row.column_int64(3), 2);
    EXPECT_EQ(row.column_text(4), "0000803F000000C0");
    EXPECT_EQ(row.column_text(5).substr(0, 2), "20");
    EXPECT_NE(log().find("seeded 1 fontjoy cold-start embeddings"), std::string::npos) << log();
    EXPECT_EQ(vector_for_family("OPEN  SANS"), (Vector{1.0f, -2.0f}));
    EXPECT_EQ(vector_for_family("lato"), Vector{3.0f});
    EXPECT_EQ(vector_for_family("Roboto"), std::nullopt);
}

TEST_F(ColdStart, TheNextStartSkipsTheSeedAndStillFillsTheMap) {
    catalog.add_font(std::string(64, 'a'), "Open Sans");
    vectors(R"({"Open Sans": [1.0]})");
    start();
    vectors(R"({"Open Sans": [5.0], "Roboto": [6.0]})");
    catalog.add_font(std::string(64, 'c'), "Roboto");
    start();
    EXPECT_EQ(rows(), 1);
    EXPECT_NE(log().find("fontjoy vectors already seeded (1), skipping"), std::string::npos) << log();
    EXPECT_EQ(vector_for_family("Roboto"), Vector{6.0f});
}

TEST_F(ColdStart, NoMatchWritesNothingAndSeedsAgainNextTime) {
    catalog.add_font(std::string(64, 'a'), "Roboto");
    vectors(R"({"Open Sans": [1.0]})");
    start();
    EXPECT_EQ(rows(), 0);
    EXPECT_NE(log().find("seeded 0 fontjoy cold-start embeddings"), std::string::npos) << log();
    vectors(R"({"Roboto": [2.0]})");
    start();
    EXPECT_EQ(rows(), 1);
}

TEST_F(ColdStart, FilesThatCannotServeAreLoggedAndSeedNothing) {
    catalog.add_font(std::string(64, 'a'), "Open Sans");
    struct Case {
        const char* content;  // nullptr: no file
        const char* logged;
    };
    const Case cases[] = {
        {nullptr, "no fonts-vectors200.json bundled; skipping cold-start seed"},
        {"{\"Open Sans\": [1,", "fontjoy vectors parse failed, skipping cold-start: "},
        {"[{\"Open Sans\": [1]}]", "fontjoy vectors JSON is not an object, skipping cold-start"},
        {"{\"Open Sans\": [1], \"caf\xe9\": [2]}", "fontjoy vectors read failed: "},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(resources / std::string(kVectorsFile));
        if (c.content) vectors(c.content);
        start();
        EXPECT_NE(log().find(c.logged), std::string::npos) << c.logged << "\n" << log();
        EXPECT_EQ(rows(), 0) << c.logged;
    }
    EXPECT_EQ(log().find("seeded"), std::string::npos) << log();
}

TEST_F(ColdStart, AFailingInsertLeavesTheTableAsItWasAndStillFillsTheMap) {
    catalog.add_font(std::string(64, 'a'), "Open Sans");
    catalog.add_font(std::string(64, 'b'), "Roboto");
    catalog.exec("INSERT INTO font_embeddings VALUES ('kept', 'onnx-1', 'onnx', 1, x'00000000', 't')");
    catalog.exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON font_embeddings WHEN NEW.font_id = 'Roboto' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    vectors(R"({"Open Sans": [1], "Roboto": [2]})");
    start();
    EXPECT_EQ(rows(), 1);
    EXPECT_NE(log().find("fontjoy seed failed: database error: refused"), std::string::npos) << log();
    EXPECT_EQ(vector_for_family("roboto"), Vector{2.0f});
    auto guard = catalog.db->conn();
    EXPECT_TRUE(guard->autocommit());
}

TEST(FamilyRows, ANonTextColumnEndsTheRead) {
    test::CatalogFixture catalog;
    auto guard = catalog.db->conn();
    auto texts = guard->prepare("SELECT 'a', 'b' UNION ALL SELECT 'c', 'd'").value();
    auto rows = family_rows(texts);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 2u);
    auto mixed = guard->prepare("SELECT 'a', 1").value();
    EXPECT_FALSE(family_rows(mixed).ok());
}

}  // namespace
}  // namespace zelk::pairing::fontjoy
