/*
 * Checks parse_and_write, which parses a list of files and passes their records to a writer in
 * batches while later files are still being parsed. Library creates the files and works out the
 * ids and failures a sequential parse would give, and RecordingWriter notes what it receives. The
 * tests hold the pipeline to list order, to a limit on how far parsing runs ahead, and to a
 * closing finish call that tells whether the writing completed. They also cover a writer that
 * returns an error and one that throws.
 */
#include "index/parse_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>

#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::index {
namespace {
using zelk::test::write_file;

// "FACES n" gives n records "<index>#<face>" for files named "<index>.ttf"; anything else is no font.
Result<std::vector<db::FontRecord>> fake_parser(std::span<const std::uint8_t> bytes, const fs::path& path) {
    std::string text(bytes.begin(), bytes.end());
    if (text.rfind("FACES ", 0) != 0) return AppError::font_parse("unknown signature");
    std::vector<db::FontRecord> out(std::stoi(text.substr(6)));
    for (size_t i = 0; i < out.size(); ++i) out[i].id = path.stem().string() + "#" + std::to_string(i);
    return out;
}

// Every third file has no font; the others one to three faces.
struct Library {
    test::TempDir dir;
    std::vector<fs::path> paths;
    std::vector<std::string> ids;  // what a sequential parse gives, in order
    std::uint64_t failed = 0;

    explicit Library(int files) {
        for (int i = 0; i < files; ++i) {
            paths.push_back(dir / (std::to_string(i) + ".ttf"));
            if (i % 3 == 2) {
                write_file(paths.back(), "junk");
                ++failed;
                continue;
            }
            // Gives one to three faces, by index: file 0 has 1, file 1 has 1 + 1 + 1 = 3, file 3
            // has 2 and file 4 has 2. The loop below must use the same formula, or the expected
            // ids no longer match the files.
            write_file(paths.back(), "FACES " + std::to_string(i % 3 + 1 + i % 2));
            for (int f = 0; f < i % 3 + 1 + i % 2; ++f) ids.push_back(std::to_string(i) + "#" + std::to_string(f));
        }
    }
};

struct RecordingWriter final : FileRecordsWriter {
    std::vector<std::string> ids;
    std::vector<size_t> batch_files;
    // Atomic because the parser in the first test reads it while batches are being written; the
    // plain fields are read only after parse_and_write has returned.
    std::atomic<size_t> files_written{0};
    int fail_at_batch = -1;
    std::vector<bool> finished;

    Status write(std::span<std::vector<db::FontRecord>> files) override {
        batch_files.push_back(files.size());
        // The batch was noted just above, so the size is at least 1: fail_at_batch 0 fails the
        // first call, and -1 compares with 0 and never fails. A failed call still counts in
        // batch_files.
        if (static_cast<int>(batch_files.size()) == fail_at_batch + 1) return AppError::database("disk I/O error");
        for (const auto& records : files)
            for (const auto& r : records) ids.push_back(r.id);
        files_written += files.size();
        return base::ok_status();
    }
    Status finish(bool completed) override {
        // A list rather than a flag, so that a second finish call would show up too.
        finished.push_back(completed);
        return base::ok_status();
    }
};

TEST(ParsePipeline, WriterGetsEveryFileInListOrderWithTheFailedCount) {
    Library library(3 * static_cast<int>(kFilesInFlight) + 7);
    RecordingWriter writer;
    // How far the parse ran ahead of the writer at most.
    std::atomic<size_t> ahead{0};
    auto parser = [&](std::span<const std::uint8_t> bytes, const fs::path& path) {
        const size_t index = std::stoul(path.stem().string());
        // The number of files between this one and the last one written: index 40 with 30 written
        // gives 10. The min keeps the unsigned subtraction from wrapping should the written count
        // be larger.
        const size_t lead = index - std::min(index, writer.files_written.load());
        for (size_t seen = ahead.load(); lead > seen && !ahead.compare_exchange_weak(seen, lead);) {
        }
        return fake_parser(bytes, path);
    };
    auto result = parse_and_write(library.paths, parser, writer);
    ASSERT_TRUE(result.written.ok());
    EXPECT_EQ(writer.ids, library.ids);
    EXPECT_EQ(result.failed_files, library.failed);
    EXPECT_EQ(writer.finished, std::vector<bool>{true});
    // A single batch would mean that nothing was written until the end of the parse.
    EXPECT_GT(writer.batch_files.size(), 1u) << "written only after the whole parse";
    EXPECT_LE(ahead.load(), kFilesInFlight);
}

TEST(ParsePipeline, ASmallListIsWrittenInOneBatchAfterItsParse) {
    for (int files : {0, 1, static_cast<int>(kFilesHeldBeforeWriting) - 1}) {
        Library library(files);
        RecordingWriter writer;
        auto result = parse_and_write(library.paths, fake_parser, writer);
        ASSERT_TRUE(result.written.ok());
        EXPECT_EQ(writer.ids, library.ids) << files;
        // The expected batch size is the full list, so files that failed to parse count in it as
        // well. An empty list gives no write call at all, yet finish(true) is still expected.
        EXPECT_EQ(writer.batch_files, files ? std::vector<size_t>{library.paths.size()} : std::vector<size_t>{})
            << files;
        EXPECT_EQ(writer.finished, std::vector<bool>{true}) << files;
    }
}

TEST(ParsePipeline, AFailedWriteStopsTheParseAndIsTheAnswer) {
    Library library(4 * static_cast<int>(kFilesInFlight));
    RecordingWriter writer;
    writer.fail_at_batch = 0;
    std::atomic<size_t> parsed{0};
    auto parser = [&](std::span<const std::uint8_t> bytes, const fs::path& path) {
        ++parsed;
        return fake_parser(bytes, path);
    };
    auto result = parse_and_write(library.paths, parser, writer);
    ASSERT_FALSE(result.written.ok());
    EXPECT_EQ(result.written.error().display(), "database error: disk I/O error");
    // No further batch may be offered after the one that failed.
    EXPECT_EQ(writer.batch_files.size(), 1u);
    EXPECT_EQ(writer.finished, std::vector<bool>{false});
    // The list is four times the number of files in flight, so a parse that stops on the error
    // leaves some files unparsed.
    EXPECT_LT(parsed.load(), library.paths.size());
}

TEST(ParsePipeline, AWriterPanicReachesTheCaller) {
    Library library(10);
    struct Throwing final : FileRecordsWriter {
        bool finished = false;
        Status write(std::span<std::vector<db::FontRecord>>) override { throw std::runtime_error("writer broke"); }
        Status finish(bool completed) override {
            // Becomes true only when finish is called with false, so the check below proves both
            // that the call came and that it reported an incomplete run.
            finished = !completed;
            return base::ok_status();
        }
    } writer;
    EXPECT_THROW((void)parse_and_write(library.paths, fake_parser, writer), std::runtime_error);
    EXPECT_TRUE(writer.finished) << "the writer thread releases what it holds";
}

}  // namespace
}  // namespace zelk::index
