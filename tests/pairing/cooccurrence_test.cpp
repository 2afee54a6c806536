#include "pairing/cooccurrence.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::pairing {
namespace {

struct WeightCase {
    const char* a;
    const char* b;
    float weight;
};

const WeightCase kBuiltinWeights[] = {
    {"Roboto", "Roboto Slab", 1.0f},
    {"ROBOTO  SLAB", "roboto", 1.0f},
    {"Merriweather Sans", "Merriweather", 1.0f},
    {"IBM Plex Sans", "IBM Plex Mono", 0.9f},
    {"IBM Plex Mono", "IBM Plex Sans", 0.9f},
    {"Inter", "Inter", 0.3f},
    {"Work Sans", "Work Sans", 0.4f},
    {"JetBrains Mono", "Inter", 0.7f},
    {"Libre Baskerville", "Montserrat", 0.8f},
    {"Roboto", "Nowhere Grotesk", 0.0f},
    {"", "", 0.0f},
};

TEST(CooccurWeight, BuiltinTable) {
    for (const auto& c : kBuiltinWeights) EXPECT_FLOAT_EQ(cooccur_weight(c.a, c.b), c.weight) << c.a << " / " << c.b;
}

TEST(CooccurWeight, BuiltinMapHoldsEveryTableFamilyBothWays) {
    const auto& map = builtin_cooccurrence_map();
    EXPECT_EQ(map.size(), 72u);
    for (const auto& [family, list] : map) {
        for (const auto& [neighbour, weight] : list) {
            const auto& back = map.at(neighbour);
            EXPECT_TRUE(std::find(back.begin(), back.end(), std::pair{family, weight}) != back.end())
                << family << " / " << neighbour;
        }
    }
}

struct CsvCase {
    const char* name;
    const char* text;
    std::size_t kept;
    std::size_t skipped;
    std::vector<WeightCase> weights;  // looked up after the import
};

// Each case names families of its own: the imported pairs stay for the whole process.
const CsvCase kCsvCases[] = {
    {"header on line 0", "Font_A,Font_B,Weight\nh1a,h1b,2\n", 1, 0, {{"h1a", "h1b", 1.0f}}},
    {"header text on line 1 is data", "h2a,h2b,4\nFont_A,Font_B,Weight\n", 2, 0,
     {{"h2a", "h2b", 1.0f}, {"font_a", "font_b", 0.25f}}},
    {"quoted padded names", "  \" Open Sans \" ,  \"Lato\"  , 3\nq3a,q3b,1.5", 2, 0,
     {{"Open Sans", "Lato", 1.0f}, {"OpenSans", "lato", 1.0f}, {"q3a", "q3b", 0.5f}}},
    {"divided by the largest", "w4a,w4b,2\nw4c,w4d,4\nw4e,w4f,8\nw4g,w4h\n", 4, 0,
     {{"w4a", "w4b", 0.25f}, {"w4c", "w4d", 0.5f}, {"w4e", "w4f", 1.0f}, {"w4g", "w4h", 0.125f}}},
    {"four fields take the third as weight", "f5a,f5b,c,d\nf5c,f5d,4\n", 2, 0,
     {{"f5a", "f5b", 0.25f}, {"f5c", "f5d", 1.0f}}},
    {"same or empty names dropped, empty lines skipped", "lato,LATO,1\n,e6b,1\n\nno comma\ne6c,e6d,1\n", 1, 2,
     {{"e6c", "e6d", 1.0f}, {"", "e6b", 0.0f}}},
    {"CRLF", "c7a,c7b,2\r\nc7c,c7d\r\n", 2, 0, {{"c7a", "c7b", 1.0f}, {"c7c", "c7d", 0.5f}}},
    {"a header alone", "font_a,font_b,weight\n", 0, 0, {}},
    {"negative weight never lifts a lookup", "n9a,n9b,-2\nn9c,n9d,+1e0\n", 2, 0,
     {{"n9a", "n9b", 0.0f}, {"n9c", "n9d", 1.0f}}},
    {"words for infinity and NaN", "i10a,i10b,NaN\ni10c,i10d,0.5\n", 2, 0,
     {{"i10a", "i10b", 0.0f}, {"i10c", "i10d", 1.0f}}},
    {"empty text", "", 0, 0, {}},
};

class CooccurrenceCsv : public ::testing::TestWithParam<CsvCase> {};

TEST_P(CooccurrenceCsv, KeptSkippedAndStoredWeights) {
    const auto& c = GetParam();
    test::TempDir dir;
    test::write_file(dir / "pairs.csv", c.text);
    auto imported = import_cooccurrence_csv(dir / "pairs.csv");
    ASSERT_TRUE(imported.ok()) << imported.error().display();
    EXPECT_EQ(imported->kept, c.kept);
    EXPECT_EQ(imported->skipped, c.skipped);
    for (const auto& w : c.weights) EXPECT_FLOAT_EQ(cooccur_weight(w.a, w.b), w.weight) << w.a << " / " << w.b;
    for (const auto& w : c.weights) EXPECT_FLOAT_EQ(cooccur_weight(w.b, w.a), w.weight) << w.b << " / " << w.a;
}

INSTANTIATE_TEST_SUITE_P(Cases, CooccurrenceCsv, ::testing::ValuesIn(kCsvCases), [](const auto& info) {
    std::string name;
    for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

TEST(CooccurrenceCsvFile, UnreadableFilesFailAndChangeNothing) {
    test::TempDir dir;
    test::write_file(dir / "latin1.csv", "r1a,r1b,1\ncaf\xe9,r1c,1\n");
    for (const auto& path : {dir / "missing.csv", dir / "latin1.csv", dir.path()}) {
        auto imported = import_cooccurrence_csv(path);
        ASSERT_FALSE(imported.ok()) << path;
        EXPECT_EQ(imported.error().display().rfind("read failed: ", 0), 0u) << imported.error().display();
    }
    EXPECT_FLOAT_EQ(cooccur_weight("r1a", "r1b"), 0.0f);
}

}  // namespace
}  // namespace zelk::pairing
