/*
 * Runs whole fixture fonts through parse_font_bytes and compares the records that come back, one
 * for each face of the file. The fixtures cover a static font, a CFF font, a variable font and a
 * collection. Fonts are handed over as bytes in memory, and the path beside them affects only the
 * stored path and the format. Other tests look at outline drawing and format detection directly,
 * and the last one repeats the parsing on several threads to show that the results do not depend
 * on what runs beside them.
 */
#include "index/face_extract.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/sha256.h"
#include "index/font_file.h"
#include "index/font_patch.h"
#include "index/name_table.h"

namespace zelk::index {
namespace {

using test::FontBytes;
using test::read_fixture;

// The default path does not need to exist, since the bytes are passed in. Its extension still
// matters where the signature leaves the format open.
Result<std::vector<db::FontRecord>> parse(const FontBytes& b, const std::string& path = "/fonts/x.ttf") {
    return parse_font_bytes(b, path);
}

db::FontRecord first_record(const FontBytes& b, const std::string& path = "/fonts/x.ttf") {
    auto r = parse(b, path);
    // Throws because the ASSERT macros work only in functions returning void; GoogleTest reports
    // the exception as a failure of the calling test.
    if (!r.ok()) throw std::runtime_error(r.error().display());
    // Without this check a collection would pass here with its later faces silently dropped.
    if (r->size() != 1) throw std::runtime_error("expected one face");
    return r->front();
}

TEST(FaceExtract, StaticFontRecord) {
    auto bytes = read_fixture("static.ttf");
    auto r = first_record(bytes, "/fonts/Zelk Test.ttf");
    // The id of a file with one face is the digest of all its bytes, with no face suffix.
    EXPECT_EQ(r.id, base::sha256_hex(bytes));
    EXPECT_EQ(r.sha256, r.id);
    EXPECT_EQ(r.path, "/fonts/Zelk Test.ttf");
    EXPECT_EQ(r.family_name, "Zelk Test");
    EXPECT_EQ(r.subfamily_name, "Regular");
    EXPECT_EQ(r.full_name, "Zelk Test Regular");
    EXPECT_EQ(r.postscript_name, "ZelkTest-Regular");
    EXPECT_EQ(r.vendor_id, "AB");
    EXPECT_EQ(r.manufacturer, "Zelk Test Foundry");
    EXPECT_EQ(r.designer, "Test Designer");
    EXPECT_EQ(r.version, "Version 1.000");
    EXPECT_EQ(r.license_url, "https://openfontlicense.org");
    EXPECT_EQ(r.license_type, "ofl");
    EXPECT_EQ(r.origin, "");
    EXPECT_EQ(r.category, db::FontCategory::SansSerif);
    EXPECT_FALSE(r.is_serif || r.is_mono || r.is_italic || r.is_variable);
    EXPECT_EQ(r.panose, (std::array<std::uint8_t, 10>{2, 11, 5, 3, 0, 0, 0, 0, 0, 4}));
    EXPECT_EQ(r.units_per_em, 1000);
    EXPECT_EQ(r.weight_class, 400);
    EXPECT_EQ(r.width_class, 5);
    // Metrics are kept as fractions of the em: at 1000 units per em, 0.5 stands for 500 units.
    EXPECT_FLOAT_EQ(r.x_height_em, 0.5f);
    EXPECT_FLOAT_EQ(r.cap_height_em, 0.7f);
    EXPECT_FLOAT_EQ(r.ascender_em, 0.8f);  // hhea: USE_TYPO_METRICS is not set
    EXPECT_FLOAT_EQ(r.descender_em, -0.2f);
    EXPECT_EQ(r.format, db::FontFormat::Ttf);
    // Seven Latin letters, one Cyrillic and one Hebrew: too few to serve any of the three.
    EXPECT_TRUE(r.script_support.empty());
    EXPECT_EQ(r.unicode_blocks, (std::vector<std::uint8_t>{0x03, 0x12, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(r.num_glyphs, 15u);
    EXPECT_EQ(r.file_size, bytes.size());
    EXPECT_TRUE(r.axes.empty());
    EXPECT_TRUE(r.named_instances.empty());
    const auto& f = r.open_type_features;
    EXPECT_TRUE(f.ligatures && f.small_caps && f.contextual_alternates);
    EXPECT_FALSE(f.swashes || f.old_style_figures);
    // The set numbers come from the tags, so ss01 and ss03 give 1 and 3.
    EXPECT_EQ(f.stylistic_sets, (std::vector<std::uint32_t>{1, 3}));
    // Sorted by tag across both tables, which is why kern from GPOS stands between calt and liga
    // from GSUB.
    std::vector<db::FeatureInfo> all = {
        {"calt", "Contextual Alternates", "GSUB"}, {"kern", "Kerning", "GPOS"},
        {"liga", "Standard Ligatures", "GSUB"},    {"smcp", "Small Capitals", "GSUB"},
        {"ss01", "Stylistic Set 1", "GSUB"},       {"ss03", "Stylistic Set 3", "GSUB"},
    };
    EXPECT_EQ(f.all_features, all);
    db::OutlineMetrics square{2.0f, 0.08f, 0.0f, 0.1f, 50.0f, 50.0f, 50.0f, 50.0f, 0.0f};
    EXPECT_EQ(r.outline_metrics, square);
    // The time itself cannot be predicted, so only its shape is checked. A date of 10 characters,
    // "T", a time of 8, a dot, six decimals and "Z" make 27.
    EXPECT_EQ(r.indexed_at.size(), 27u);
    EXPECT_TRUE(r.indexed_at.ends_with("Z"));
}

TEST(FaceExtract, CffFontDrawsCubicsAndIsMonospacedWithSerifs) {
    auto r = first_record(read_fixture("cubic.otf"), "/f/cubic.otf");
    // The extension gives Otf here; the CFF signature alone does not settle the format.
    EXPECT_EQ(r.format, db::FontFormat::Otf);
    EXPECT_EQ(r.family_name, "Zelk Cubic");
    EXPECT_EQ(r.vendor_id, "ZELK");
    EXPECT_EQ(r.category, db::FontCategory::Monospace);
    EXPECT_TRUE(r.is_mono);
    EXPECT_TRUE(r.is_serif);
    EXPECT_FLOAT_EQ(r.x_height_em, 0.48f);
    EXPECT_TRUE(r.open_type_features.all_features.empty());
    // Four cubic segments of twelve points each after the starting point.
    EXPECT_NEAR(r.outline_metrics.centroid_x, (50.0f * 48 + 0.0f) / 49, 0.2f);
    // The starting point at x 0 pulls the mean in x from 50 down to 2400 / 49, about 48.98, while
    // in y it leaves 50 unchanged.
    EXPECT_FLOAT_EQ(r.outline_metrics.centroid_y, 50.0f);
    EXPECT_FLOAT_EQ(r.outline_metrics.o_width_em, 0.1f);
}

TEST(FaceExtract, OutlinePointsFollowTheSegmentKinds) {
    struct Case {
        const char* file;
        std::uint32_t glyph;  // of "o"
        std::size_t points;
    };
    // Straight lines add only their end points, so the square has 4. A cubic segment is split into
    // 12 points and a quadratic one into 8, giving 49 and 33 with the starting point.
    for (auto c : {Case{"static.ttf", 8, 4}, Case{"cubic.otf", 8, 1 + 4 * 12}, Case{"variable.ttf", 8, 1 + 4 * 8}}) {
        auto bytes = read_fixture(c.file);
        OutlineLibrary library;
        // The bytes and the library are declared before the source, so they are destroyed after it
        // and outlive anything it still refers to.
        OutlineSource source(library, bytes, 0);
        ASSERT_TRUE(source.ok()) << c.file;
        auto pen = source.draw(c.glyph, 1000.0f);
        ASSERT_TRUE(pen) << c.file;
        EXPECT_EQ(pen->points.size(), c.points) << c.file;
    }
}

TEST(FaceExtract, VariableFontAxesAndInstances) {
    auto r = first_record(read_fixture("variable.ttf"));
    EXPECT_TRUE(r.is_variable);
    EXPECT_EQ(r.units_per_em, 2048);
    // The three numbers are minimum, default and maximum; for wdth the default of 100 is also the
    // maximum.
    std::vector<db::VariationAxis> axes = {{"wght", 100, 400, 900, "Weight"}, {"wdth", 75, 100, 100, "Width"}};
    EXPECT_EQ(r.axes, axes);
    ASSERT_EQ(r.named_instances.size(), 3u);
    EXPECT_EQ(r.named_instances[2].name, "Condensed Bold");
    // Each coordinate is paired with the tag of its axis, in the order of the axes.
    EXPECT_EQ(r.named_instances[2].coordinates,
              (std::vector<std::pair<std::string, float>>{{"wght", 700.0f}, {"wdth", 75.0f}}));
    EXPECT_FLOAT_EQ(r.ascender_em, 1600.0f / 2048);  // USE_TYPO_METRICS
    EXPECT_FLOAT_EQ(r.descender_em, -448.0f / 2048);
    // Drawn at 1000 per em, divided by the face's own 2048.
    EXPECT_FLOAT_EQ(r.outline_metrics.o_width_em, (100.0f * 1000 / 2048) / 2048);
    const auto& f = r.open_type_features;
    EXPECT_TRUE(f.swashes && f.old_style_figures);
    EXPECT_EQ(f.stylistic_sets, std::vector<std::uint32_t>{20});
    EXPECT_EQ(f.all_features.front(), (db::FeatureInfo{"mark", "Mark Positioning", "GPOS"}));
    EXPECT_EQ(f.all_features[1], (db::FeatureInfo{"onum", "Oldstyle Figures", "GSUB"}));
}

TEST(FaceExtract, FvarWithoutAxesIsStatic) {
    auto bytes = read_fixture("variable.ttf");
    // Offset 8 in fvar holds the axis count. The table and its instances stay in place, so this
    // separates having the table from having axes.
    test::put16(bytes, test::table_offset(bytes, "fvar") + 8, 0);
    auto r = first_record(bytes);
    EXPECT_FALSE(r.is_variable);
    EXPECT_TRUE(r.axes.empty());
    ASSERT_EQ(r.named_instances.size(), 3u);
    // The instances are still listed, but without axes there are no tags to pair their coordinates
    // with.
    EXPECT_TRUE(r.named_instances[0].coordinates.empty());
}

TEST(FaceExtract, CollectionGivesOneRecordPerFace) {
    auto bytes = read_fixture("trio.ttc");
    // The misleading .otf extension shows that the collection signature wins.
    auto records = parse(bytes, "/fonts/trio.otf");
    ASSERT_TRUE(records.ok()) << records.error().display();
    ASSERT_EQ(records->size(), 3u);
    auto digest = base::sha256_hex(bytes);
    const auto& rs = records.value();
    EXPECT_EQ(rs[0].id, digest);
    // All faces share the digest of the file, so later ones add their index to stay unique; the
    // first keeps the plain digest.
    EXPECT_EQ(rs[1].id, digest + "#1");
    EXPECT_EQ(rs[2].id, digest + "#2");
    for (const auto& r : rs) {
        EXPECT_EQ(r.sha256, digest);
        EXPECT_EQ(r.path, "/fonts/trio.otf");
        EXPECT_EQ(r.file_size, bytes.size());
        EXPECT_EQ(r.format, db::FontFormat::Ttc);
        // One time is shared by all records of a file, so the faces cannot differ by the moment
        // each was read.
        EXPECT_EQ(r.indexed_at, rs[0].indexed_at);
    }
    EXPECT_EQ(rs[1].subfamily_name, "Bold");
    EXPECT_EQ(rs[1].weight_class, 700);
    EXPECT_TRUE(rs[2].is_italic);
    EXPECT_EQ(rs[2].category, db::FontCategory::Handwriting);
    EXPECT_TRUE(rs[2].is_serif);
}

TEST(FaceExtract, BigCollectionGetsTheSameIdsFromItsWholeBytes) {
    auto small = read_fixture("trio.ttc");
    auto bytes = small;
    // The zeros lie behind the tables, so the faces stay the same while the digest and size
    // change. The small file can therefore serve as the reference for names and coverage.
    bytes.resize(5u << 20, 0);  // past the size whose digest is taken beside the faces
    auto records = parse(bytes, "/fonts/trio.ttc");
    auto expected = parse(small, "/fonts/trio.ttc");
    ASSERT_TRUE(records.ok() && expected.ok());
    ASSERT_EQ(records->size(), 3u);
    auto digest = base::sha256_hex(bytes);
    for (std::uint32_t i = 0; i < 3; ++i) {
        const auto& r = records.value()[i];
        EXPECT_EQ(r.id, i == 0 ? digest : digest + "#" + std::to_string(i));
        EXPECT_EQ(r.sha256, digest);
        EXPECT_EQ(r.file_size, bytes.size());
        EXPECT_EQ(r.family_name, expected.value()[i].family_name);
        EXPECT_EQ(r.unicode_blocks, expected.value()[i].unicode_blocks);
    }
}

TEST(FaceExtract, FormatBySignatureThenExtension) {
    struct Case {
        std::string head;
        std::string path;
        db::FontFormat format;
    };
    // The length is needed because the text begins with a zero byte; without it the string would
    // be empty.
    const std::string tt("\x00\x01\x00\x00", 4);
    // Only ttcf, wOFF and wOF2 decide by themselves; other heads, even one of two bytes, leave it
    // to the extension. That is read without regard to case, from the last dot of the file name: a
    // dot in a folder name or at the start of the name gives none.
    const Case cases[] = {
        {"ttcf", "/a/b.otf", db::FontFormat::Ttc},   {"wOFF", "/a/b.ttf", db::FontFormat::Woff},
        {"wOF2", "/a/b", db::FontFormat::Woff2},     {tt, "/a/b.WOFF", db::FontFormat::Woff},
        {tt, "/a/b", db::FontFormat::Other},         {tt, "/a/b.otf", db::FontFormat::Otf},
        {"OTTO", "/a/b.TTF", db::FontFormat::Ttf},   {tt, "/a/.ttf", db::FontFormat::Other},
        {tt, "/a/..", db::FontFormat::Other},        {tt, "/a/b.tar.dfont", db::FontFormat::Dfont},
        {tt, "/a/b.ttc", db::FontFormat::Ttc},       {tt, "/a/b.woff2", db::FontFormat::Woff2},
        {tt, "/a/b.\xff", db::FontFormat::Other},    {tt, "/a/b.", db::FontFormat::Other},
        {"tt", "/a/b.otf", db::FontFormat::Otf},     {tt, "/a.ttf/b", db::FontFormat::Other},
    };
    for (const auto& c : cases) {
        Bytes b(reinterpret_cast<const std::uint8_t*>(c.head.data()), c.head.size());
        EXPECT_EQ(detect_format(b, c.path), c.format) << c.path;
    }
}

TEST(FaceExtract, PathWithInvalidUtf8IsReplaced) {
    auto r = first_record(read_fixture("static.ttf"), "/fonts/bad\xff.ttf");
    // The invalid byte becomes U+FFFD, three bytes in UTF-8, so the stored path no longer equals
    // the path on disk.
    EXPECT_EQ(r.path, "/fonts/bad\xEF\xBF\xBD.ttf");
    EXPECT_EQ(r.format, db::FontFormat::Ttf);
}

TEST(FaceExtract, SameBytesSameIdsWhateverThePath) {
    auto bytes = read_fixture("static.ttf");
    auto a = first_record(bytes, "/one/Font.WOFF");
    auto b = first_record(bytes, "/two/font");
    // Ids ignore the path, so a moved or renamed file keeps its id even when its format changes.
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.format, db::FontFormat::Woff);
    EXPECT_EQ(b.format, db::FontFormat::Other);
    EXPECT_EQ(a.family_name, "Zelk Test");
}

TEST(FaceExtract, ParsesOnManyThreadsAtOnce) {
    std::vector<FontBytes> files = {read_fixture("static.ttf"), read_fixture("cubic.otf"), read_fixture("variable.ttf"),
                                    read_fixture("trio.ttc")};
    std::vector<std::vector<db::FontRecord>> expected;
    // Parsed on one thread first and with the same default path as below, since path and format
    // are part of the comparison.
    for (const auto& f : files) expected.push_back(parse(f).value());
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                // Shifting by the thread number starts the threads on different files, so unlike
                // fonts are parsed side by side.
                auto i = static_cast<std::size_t>((t + round) % 4);
                auto got = parse(files[i]).value();
                // The time differs between any two parses and is evened out before comparing.
                for (std::size_t k = 0; k < got.size(); ++k) got[k].indexed_at = expected[i][k].indexed_at;
                // Each thread writes only its own element, so no lock is needed; the counts are
                // read after the joins.
                if (got != expected[i]) ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

}  // namespace
}  // namespace zelk::index
