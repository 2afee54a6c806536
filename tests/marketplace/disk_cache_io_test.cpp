#include "marketplace/disk_cache_io.h"

#include <random>

#include <gtest/gtest.h>

namespace zelk::marketplace::disk_cache_io {
namespace {

MarketplaceEntry entry(std::string family, std::uint32_t popularity) {
    return {.source = "fontsource",
            .id = family,
            .family = family,
            .category = "serif",
            .license = "OFL",
            .weights = {400, 700},
            .styles = {"normal"},
            .designer = "",
            .free = true,
            .download_url = "https://cdn.example/" + family + ".ttf",
            .price = "Free",
            .popularity = popularity,
            .license_url = std::string(OFL_LICENSE_URL)};
}

const std::vector<MarketplaceEntry> kTwo = {entry("Arvo", 3), entry("Lora \xE2\x80\x94 \"2\"", 0)};

// The number of entries read, or "error: " and the message.
std::string outcome(std::string_view text) {
    auto read = parse_disk_file(text);
    return read.ok() ? std::to_string(read->size()) : "error: " + read.error().detail;
}

TEST(MarketplaceDiskFile, WrittenCompactWithoutLineBreakAndReadBack) {
    EXPECT_EQ(disk_file_text({}), R"({"entries":[]})");
    std::string text = disk_file_text(kTwo);
    EXPECT_EQ(text, "{\"entries\":[" + entry_json_text(kTwo[0]) + "," + entry_json_text(kTwo[1]) + "]}");
    auto back = parse_disk_file(text);
    ASSERT_TRUE(back.ok()) << back.error().display();
    EXPECT_EQ(back.value(), kTwo);
}

TEST(MarketplaceDiskFile, OnlyTheTwoShapesRead) {
    const std::string a = entry_json_text(kTwo[0]);
    const std::string b = entry_json_text(kTwo[1]);
    struct Case {
        std::string text;
        std::string outcome;
    };
    const Case cases[] = {
        {R"({"entries":[]})", "0"},
        {"[[]]", "0"},
        {"[[" + a + "," + b + "]]", "2"},
        {" \t\r\n{\"entries\":[" + a + "]}\n\n ", "1"},
        {R"({"version":2,"entries":[],"more":{"x":[]}})", "0"},
        {"[]", "error: invalid length 0, expected struct DiskFile with 1 element at line 1 column 2"},
        {"[" + a + "," + b + "]", "error: invalid type: map, expected a sequence at line 1 column 2"},
        {"[[],[]]", "error: invalid length 2, expected struct DiskFile with 1 element at line 1 column 4"},
        {R"({"entries":[]} {})", "error: trailing characters at line 1 column 16"},
        {R"({"entries":[]}])", "error: trailing characters at line 1 column 15"},
        {R"({"entries":[],"entries":[]})", "error: duplicate field `entries` at line 1 column 24"},
        {R"({"entry":[]})", "error: missing field `entries` at line 1 column 12"},
        {R"({"entries":null})", "error: invalid type: null, expected a sequence at line 1 column 15"},
        {R"({"entries":{}})", "error: invalid type: map, expected a sequence at line 1 column 12"},
        {"{\"entries\":[" + a + ",7]}",
         "error: invalid type: integer `7`, expected struct MarketplaceEntry at line 1 column 337"},
        {"", "error: EOF while parsing a value at line 1 column 1"},
        {"\xEF\xBB\xBF{\"entries\":[]}", "error: expected value at line 1 column 1"},
        {"{\"x\":" + std::string(100000, '['), "error: recursion limit exceeded at line 1 column 133"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.outcome) << c.text.substr(0, 80);
}

TEST(MarketplaceDiskFile, OneBadEntryFailsTheFileWithItsPosition) {
    std::string repeated = "{\"family\":\"X\"," + entry_json_text(kTwo[1]).substr(1);
    std::string text = "{\"entries\":[\n" + entry_json_text(kTwo[0]) + ",\n" + repeated + "\n]}";
    // Line 3 holds the entry; its second `family` key ends at its colon, byte 67 of the line.
    EXPECT_EQ(outcome(text), "error: duplicate field `family` at line 3 column 67");
}

// No prefix of a cache file and no flipped byte crashes the reader; each gives a value or a
// positioned message.
TEST(MarketplaceDiskFile, DamagedFilesGiveAnErrorText) {
    std::vector<MarketplaceEntry> entries = kTwo;
    entries.push_back(entry("Noto \xE6\xBC\xA2\xE5\xAD\x97", 4294967295u));
    entries.back().subsets = {"latin", "cjk"};
    entries.back().purchase_url = "https://shop.example/\\u";
    const std::string text = disk_file_text(entries);
    for (std::size_t n = 0; n < text.size(); ++n) {
        auto read = parse_disk_file(text.substr(0, n));
        ASSERT_FALSE(read.ok()) << n;
        EXPECT_NE(read.error().detail.find(" at line 1 column "), std::string::npos) << read.error().detail;
    }
    std::mt19937 random(29);
    std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    int refused = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string damaged = text;
        for (int flips = 1 + round % 3; flips > 0; --flips) damaged[at(random)] = static_cast<char>(byte(random));
        auto read = parse_disk_file(damaged);
        if (read.ok()) continue;
        ++refused;
        EXPECT_NE(read.error().detail.find(" at line "), std::string::npos) << read.error().detail;
    }
    EXPECT_GT(refused, 10000);
}

}  // namespace
}  // namespace zelk::marketplace::disk_cache_io
