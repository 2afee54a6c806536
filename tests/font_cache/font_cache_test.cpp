// The font-file cache: face suffixes, hits and misses, eviction, invalidation and threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "db/font_record.h"
#include "font_cache/font_cache.h"
#include "support/files.h"
#include "support/library_fixture.h"
#include "support/sample_font.h"

namespace zelk::font_cache {
namespace {

namespace fs = std::filesystem;

// The cache is process-wide: every test starts from empty.
struct FontCacheTest : testing::Test {
    // As a member, lib is built before the constructor body runs and destroyed after the
    // destructor body, so the cache is emptied at both ends while the library still exists.
    test::LibraryFixture lib;
    FontCacheTest() { invalidate_all(); }
    ~FontCacheTest() override { invalidate_all(); }

    // Returns the path so that a test can later remove the file or ask for it under another id.
    fs::path file(const std::string& name, const std::string& bytes) {
        auto p = lib.dir / name;
        test::write_file(p, bytes);
        return p;
    }
    // Folds success and failure into one string: the font's contents, or the error's display text.
    // A test can then compare against the expected contents, and a failed read shows its reason in
    // the mismatch.
    std::string bytes_of(const std::string& id, const fs::path& path) {
        auto b = get_font_bytes(id, path);
        if (!b.ok()) return b.error().display();
        return std::string(b.value()->begin(), b.value()->end());
    }
};

TEST(FaceSuffix, FromTheIdsText) {
    // Only a whole decimal number after the '#' counts, with leading zeros and one plus sign
    // allowed: "#007" gives 7 and "#+3" gives 3. A minus sign, a space, a second '#' or a value
    // past the 64-bit maximum gives face 0, as does an id with no suffix.
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"abc", 0},   {"abc#2", 2},  {"abc#", 0},  {"abc#+3", 3}, {"abc#-1", 0},
        {"abc#+", 0}, {"abc#-", 0},  {"abc#1#2", 0}, {"abc#x", 0}, {"abc#007", 7},
        {"abc#18446744073709551615", 18446744073709551615ull}, {"abc#18446744073709551616", 0},
        {"abc# 1", 0}, {"abc#1 ", 0}, {"abc#++1", 0},
    };
    for (const auto& [id, face] : cases) EXPECT_EQ(db::face_index_of(id), face) << id;
}

TEST_F(FontCacheTest, ResolvesPathAndFaceFromTheCatalog) {
    // The "#2" at the end of the id is where the face index of 2 expected below comes from.
    auto row = test::sample_font(std::string(64, 'c') + "#2", "Coll");
    row.path = "/fonts/coll.ttc";
    {
        // The inner block ends the guard's life before resolve_font_source is handed the same
        // database.
        auto guard = lib.state.db->conn();
        ASSERT_TRUE(db::upsert_font(*guard, row).ok());
    }
    auto source = resolve_font_source(*lib.state.db, row.id);
    ASSERT_TRUE(source.ok()) << source.error().display();
    EXPECT_EQ(source->path, "/fonts/coll.ttc");
    EXPECT_EQ(source->face_index, 2u);

    auto missing = resolve_font_source(*lib.state.db, "nope");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().display(), "font not found: nope");
    // Resolving reads the catalog alone, so neither the found id nor the missing one leaves an
    // entry in the cache.
    EXPECT_EQ(cached_count(), 0u);
}

TEST_F(FontCacheTest, HitServesMemoryUntilInvalidated) {
    auto path = file("a.ttf", "first");
    EXPECT_EQ(bytes_of("a", path), "first");
    // With the file gone, the next read can succeed only from memory.
    fs::remove(path);
    EXPECT_EQ(bytes_of("a", path), "first");
    invalidate("a");
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with the prefix.
    EXPECT_EQ(bytes_of("a", path).rfind("io error: ", 0), 0u) << bytes_of("a", path);
    EXPECT_FALSE(is_cached("a"));
    // Dropping an id that has no entry must be harmless.
    invalidate("never-cached");
}

TEST_F(FontCacheTest, BufferOutlivesItsEntry) {
    auto held = get_font_bytes("a", file("a.ttf", "kept"));
    ASSERT_TRUE(held.ok());
    // This removes the cache's own entry; the buffer behind held must stay readable through the
    // result alone.
    invalidate("a");
    EXPECT_EQ(std::string(held.value()->begin(), held.value()->end()), "kept");
}

TEST_F(FontCacheTest, TwoFacesOfOneFileTakeTwoEntries) {
    // Entries are keyed by the whole id, suffix included, and not by path, so "c" and "c#1" count
    // separately though they share a file.
    auto path = file("c.ttc", "collection");
    ASSERT_TRUE(get_font_bytes("c", path).ok());
    ASSERT_TRUE(get_font_bytes("c#1", path).ok());
    EXPECT_EQ(cached_count(), 2u);
}

TEST_F(FontCacheTest, ThirtyThirdFontEvictsTheLeastRecentlyUsed) {
    // Fills the cache exactly, with f0 to f31, each from a file of its own that holds its id as
    // text.
    for (int i = 0; i < 32; ++i) {
        auto id = "f" + std::to_string(i);
        ASSERT_TRUE(get_font_bytes(id, file(id, id)).ok());
    }
    // f0 is the oldest but used again; f1 is now the least recent.
    ASSERT_TRUE(get_font_bytes("f0", "/nowhere").ok());
    // The "/nowhere" request above can succeed only as a hit, and it moves f0 to the recent end.
    // The order is then f1, f2, ... f31, f0, so inserting f32 pushes out f1.
    ASSERT_TRUE(get_font_bytes("f32", file("f32", "f32")).ok());
    EXPECT_EQ(cached_count(), FONT_CACHE_CAPACITY);
    EXPECT_TRUE(is_cached("f0"));
    EXPECT_FALSE(is_cached("f1"));
    EXPECT_TRUE(is_cached("f2"));
    EXPECT_TRUE(is_cached("f32"));
}

TEST_F(FontCacheTest, FailedReadLeavesTheCacheAlone) {
    ASSERT_TRUE(get_font_bytes("a", file("a.ttf", "a")).ok());
    // This file was never written, so the read fails. The failure must neither be stored under "b"
    // nor cost "a" its entry.
    auto failed = get_font_bytes("b", lib.dir / "missing.ttf");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().kind, base::ErrorKind::Io);
    EXPECT_EQ(cached_count(), 1u);
    EXPECT_FALSE(is_cached("b"));
}

TEST_F(FontCacheTest, EightThreadsMissingOneIdLeaveOneEntry) {
    auto path = file("shared.ttf", "shared bytes");
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them.
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // i is captured by value because the loop changes it while threads run; path and seen are
        // captured by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, i] { seen[i] = bytes_of("shared", path); });
    }
    for (auto& t : threads) t.join();
    for (const auto& s : seen) EXPECT_EQ(s, "shared bytes");
    EXPECT_EQ(cached_count(), 1u);
}

// Every command that deletes font rows drops their bytes.
TEST_F(FontCacheTest, DeleteCommandsDropTheirFonts) {
    // The five rows share one file, so their cache entries differ by id alone.
    auto path = file("x.ttf", "x");
    std::vector<db::FontRecord> rows;
    for (char c : {'a', 'b', 'c', 'd', 'e'}) {
        rows.push_back(test::sample_font(std::string(64, c), std::string(1, c)));
        rows.back().path = path.string();
    }
    lib.add_fonts(rows);
    // Returns nothing, as ASSERT_TRUE needs of the function it stands in.
    auto cache_all = [&] {
        for (const auto& r : rows) ASSERT_TRUE(get_font_bytes(r.id, path).ok());
    };
    cache_all();
    lib.ok("delete_font", Json{{"id", rows[0].id}}.dump());
    EXPECT_FALSE(is_cached(rows[0].id));
    EXPECT_EQ(cached_count(), 4u);

    lib.ok("delete_fonts", Json{{"ids", {rows[1].id, rows[2].id}}}.dump());
    EXPECT_FALSE(is_cached(rows[1].id));
    EXPECT_FALSE(is_cached(rows[2].id));

    // The kept id is also listed among those to remove; keepId wins, so its bytes must stay
    // cached.
    lib.ok("keep_duplicate_winner", Json{{"keepId", rows[3].id}, {"removeIds", {rows[3].id, rows[4].id}}}.dump());
    EXPECT_TRUE(is_cached(rows[3].id));
    EXPECT_FALSE(is_cached(rows[4].id));

    // Only the entry of rows[3] is left by now, so the drop to zero is this command's work.
    lib.ok("clear_library");
    EXPECT_EQ(cached_count(), 0u);
}

}  // namespace
}  // namespace zelk::font_cache
