/*
 * Builds name tables in memory and checks which string name_string picks for a name id. The
 * name_table helper lays out header, records, language tags and string storage in that order, and
 * the bytes are then attached to a face under the "name" tag. One test covers the choice between
 * languages, the other tables that are cut short or absent.
 */
#include "index/name_table.h"

#include <gtest/gtest.h>

namespace zelk::index {
namespace {

struct Rec {
    std::uint16_t platform, encoding, language, name_id;
    std::string text;  // stored as UTF-16BE from ASCII
};

std::string utf16(const std::string& ascii) {
    std::string out;
    // A zero byte before the character is its UTF-16BE form, which holds for ASCII only.
    for (char c : ascii) out += std::string{'\0', c};
    return out;
}

// A format 1 name table with language tags.
std::vector<std::uint8_t> name_table(const std::vector<Rec>& recs, const std::vector<std::string>& tags,
                                     std::size_t bad_offset_record = SIZE_MAX) {
    std::vector<std::uint8_t> b;
    auto u16 = [&](std::size_t v) {
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v));
    };
    std::string storage;
    // Each span is an offset from the start of the storage and a length in bytes, not characters.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const auto& r : recs) {
        spans.emplace_back(storage.size(), utf16(r.text).size());
        storage += utf16(r.text);
    }
    std::vector<std::pair<std::size_t, std::size_t>> tag_spans;
    for (const auto& t : tags) {
        tag_spans.emplace_back(storage.size(), utf16(t).size());
        storage += utf16(t);
    }
    u16(1);
    u16(recs.size());
    // Storage starts after the 6-byte header, 12 bytes per record, the tag count and 4 bytes per
    // tag: 9 records and 3 tags give 6 + 108 + 2 + 12 = 128.
    u16(6 + recs.size() * 12 + 2 + tags.size() * 4);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const auto& r = recs[i];
        u16(r.platform), u16(r.encoding), u16(r.language), u16(r.name_id);
        // Length is written before offset. An offset of 60000 points far outside these small
        // tables.
        u16(spans[i].second), u16(i == bad_offset_record ? 60000 : spans[i].first);
    }
    u16(tags.size());
    for (auto [offset, length] : tag_spans) u16(length), u16(offset);
    b.insert(b.end(), storage.begin(), storage.end());
    return b;
}

TEST(NameTable, LanguageTagsOfFormatOne) {
    auto bytes = name_table(
        {
            {3, 1, 0x0407, 1, "Deutsch"},   {3, 1, 0x8000, 1, "TaggedUS"},
            {3, 1, 0x0407, 2, "Deutsch"},   {3, 1, 0x8001, 2, "TaggedEn"},
            {3, 1, 0x0407, 3, "Deutsch"},   {3, 1, 0x8009, 3, "NoSuchTag"},
            {3, 1, 0x8002, 4, "Francais"},  {3, 1, 0x0407, 4, "Deutsch"},
            {3, 1, 0x0409, 5, "Outside"},
        },
        {"en-US", "en", "fr"}, 8);
    // Language ids from 0x8000 index the tag list, so 0x8001 means "en". English tags win over the
    // German record stored before them. Id 0x8009 has no tag, yet its string is still chosen over
    // German. Name 4 has no English record and gives the first one, and name 5 has the bad offset.
    FaceTables face;
    face.tables.push_back({make_tag("name"), Bytes(bytes)});
    EXPECT_EQ(name_string(face, 1), "TaggedUS");
    EXPECT_EQ(name_string(face, 2), "TaggedEn");
    EXPECT_EQ(name_string(face, 3), "NoSuchTag");
    EXPECT_EQ(name_string(face, 4), "Francais");
    EXPECT_EQ(name_string(face, 5), std::nullopt);
}

TEST(NameTable, TruncatedTablesGiveWhatFits) {
    auto bytes = name_table({{3, 1, 0x0409, 1, "Whole"}, {3, 1, 0x0409, 2, "Cut"}}, {});
    // 24 bytes remain, but storage would start at 6 + 2 * 12 + 2 = 32, so even the intact first
    // record has no string to read.
    bytes.resize(6 + 12 + 6);  // second record header cut short
    FaceTables face;
    face.tables.push_back({make_tag("name"), Bytes(bytes)});
    EXPECT_EQ(name_string(face, 2), std::nullopt);
    EXPECT_EQ(name_string(face, 1), std::nullopt);  // its string storage is gone too
    FaceTables empty;
    EXPECT_EQ(name_string(empty, 1), std::nullopt);
}

}  // namespace
}  // namespace zelk::index
