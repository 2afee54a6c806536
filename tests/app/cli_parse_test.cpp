// zelk-cli parse on good fonts and on a folder of broken ones.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "base/json.h"
#include "index/font_patch.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

std::string fixture_path(const std::string& name) { return std::string(ZELK_TEST_FIXTURES) + "/fonts/" + name; }

void write(const std::filesystem::path& p, const FontBytes& b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(CliParse, PrintsEveryFaceAsFrontEndJson) {
    auto r = run_process({ZELK_CLI_PATH, "parse", fixture_path("trio.ttc")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto list = Json::parse(r.out);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]["subfamilyName"], "Italic");
    // Both the number of members and the first key are pinned, so adding, dropping or reordering
    // fields in the output can fail here.
    EXPECT_EQ(list[0].size(), 38u);
    EXPECT_EQ(list[0].begin().key(), "id");
    // The suffix is the zero-based face index after the hash of the file, so the second of the
    // three faces ends in "#1".
    EXPECT_EQ(list[1]["id"], list[0]["sha256"].get<std::string>() + "#1");
}

TEST(CliParse, BrokenFontFolderFailsCleanlyPerFile) {
    TempDir dir;
    std::vector<std::filesystem::path> files;
    auto add = [&](const std::string& name, const FontBytes& b) {
        files.push_back(dir / name);
        write(files.back(), b);
    };
    // A fixed seed gives the same broken bytes on every run, so a failure can be repeated.
    std::mt19937 rng(4);
    std::uniform_int_distribution<int> byte(0, 255);
    for (const char* name : {"static.ttf", "cubic.otf", "variable.ttf", "trio.ttc"}) {
        auto full = read_fixture(name);
        // Cuts run from an empty file to one that lacks just its last byte.
        for (std::size_t n : {std::size_t{0}, std::size_t{3}, std::size_t{11}, std::size_t{40}, full.size() / 3,
                              full.size() - 1}) {
            add("cut-" + std::to_string(n) + "-" + name, FontBytes(full.begin(), full.begin() + std::ptrdiff_t(n)));
        }
        auto header = full;
        // The first four bytes stay intact, so the file still announces its font format and the
        // parser gets as far as the damaged fields after them.
        for (std::size_t i = 4; i < 76 && i < header.size(); ++i) header[i] = static_cast<std::uint8_t>(byte(rng));
        add("header-" + std::string(name), header);
    }
    FontBytes noise(3000);
    for (auto& b : noise) b = static_cast<std::uint8_t>(byte(rng));
    add("noise.ttf", noise);
    add("static.woff", read_fixture("static.woff"));
    add("static.woff2", read_fixture("static.woff2"));
    // This path and the folder below are listed without being written as files, to reach the io
    // errors as well as the parse errors.
    files.push_back(dir / "missing.ttf");
    std::filesystem::create_directory(dir / "folder.ttf");
    files.push_back(dir / "folder.ttf");

    for (const auto& file : files) {
        auto r = run_process({ZELK_CLI_PATH, "parse", file.string()});
        SCOPED_TRACE(file.filename().string());
        // Some damage may still leave a readable font, so success is accepted too. Any other exit
        // code stops the test.
        ASSERT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << " " << r.err;
        if (r.exit_code == 1) {
            // A failed parse must leave standard output empty, so a caller never receives half a
            // list.
            EXPECT_TRUE(r.out.empty());
            EXPECT_TRUE(r.err.starts_with(file.string() + ": font parse error: ") ||
                        r.err.starts_with(file.string() + ": io error: "))
                << r.err;
        } else {
            EXPECT_TRUE(Json::parse(r.out).is_array());
        }
    }
}

// Far larger than any font, and nothing but a hole on disk: refused unread with a clear text.
TEST(CliParse, AFileBeyondTheSizeLimitIsRefused) {
    TempDir dir;
    const auto huge = dir / "huge.ttf";
    std::ofstream(huge).close();
    // 1 << 30 is 1073741824 bytes, the size quoted in the message below. Extending an empty file
    // this way writes no data.
    std::filesystem::resize_file(huge, std::uintmax_t{1} << 30);
    auto r = run_process({ZELK_CLI_PATH, "parse", huge.string()});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, huge.string() + ": file too large: 1073741824 bytes or more, fonts are read up to 268435456 bytes\n");
    // The peak is in KiB: 256 << 10 is 262144 KiB, or 256 MiB, which holding the whole 1 GiB file
    // in memory would exceed.
    EXPECT_LT(r.peak_rss_kb, 256 << 10) << "the file was read";
}

TEST(CliParse, Usage) {
    auto r = run_process({ZELK_CLI_PATH, "parse"});
    // Wrong usage exits with 2, which keeps it apart from the 1 of a file that could not be
    // parsed.
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("zelk-cli parse FILE"), std::string::npos);
}

}  // namespace
}  // namespace zelk::test
