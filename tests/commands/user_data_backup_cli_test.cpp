// An export whose write is cut short by the file-size limit keeps the previous backup.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/json.h"
#include "platform/atomic_file.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

TEST(UserDataBackupCli, AWriteCutShortLeavesThePreviousBackupWhole) {
    TempDir tmp;
    const std::string data = (tmp / "data").string();
    const std::map<std::string, std::string> env{{"HOME", (tmp / "home").string()},
                                                 {"XDG_DATA_HOME", (tmp / "xdg-data").string()},
                                                 {"XDG_CONFIG_HOME", (tmp / "xdg-config").string()},
                                                 {"XDG_RUNTIME_DIR", (tmp / "xdg-runtime").string()}};
    fs::create_directories(tmp / "out");
    const fs::path backup = fs::canonical(tmp / "out") / "backup.json";
    const std::string previous = "last week's backup";
    ASSERT_FALSE(platform::write_whole_file(backup, previous));
    // A catalog whose document is far above the limit below.
    std::string collections;
    for (int i = 0; i < 4000; ++i)
        collections += std::string(i ? "," : "") + R"({"oldId":)" + std::to_string(i) +
                       R"(,"name":"Collection number )" + std::to_string(i) + R"(","type":"static","fontIds":[]})";
    const fs::path doc = tmp / "doc.json";
    ASSERT_FALSE(platform::write_whole_file(
        doc, R"({"formatVersion":1,"exportedAt":"e","collections":[)" + collections +
                 R"(],"tags":[],"favorites":[],"samples":[]})"));
    auto imported = run_cli_invoke(data, "import_user_data", Json{{"path", doc.string()}}.dump(), env);
    ASSERT_EQ(imported.exit_code, 0) << imported.err;

    // Room for the catalog's own files, not for the document.
    std::uintmax_t largest = 0;
    for (const auto& f : fs::recursive_directory_iterator(data))
        if (f.is_regular_file()) largest = std::max(largest, f.file_size());
    const std::uintmax_t limit = largest + 65536;
    // The limit binds root too; with SIGXFSZ ignored the write fails with EFBIG instead of killing.
    const std::string script = "trap '' XFSZ; exec prlimit --fsize=" + std::to_string(limit) + " \"$@\"";
    auto cut = run_process({"/bin/sh", "-c", script, "sh", ZELK_CLI_PATH,
                            "--data-dir", data, "invoke", "export_user_data",
                            Json{{"path", backup.string()}}.dump()},
                           env);
    EXPECT_NE(cut.exit_code, 0) << cut.out;
    EXPECT_NE((cut.out + cut.err).find("io error"), std::string::npos) << cut.out << cut.err;
    std::error_code ec;
    EXPECT_EQ(platform::read_whole_file(backup, ec), previous);
    EXPECT_EQ(std::distance(fs::directory_iterator(backup.parent_path()), fs::directory_iterator()), 1);

    auto whole = run_cli_invoke(data, "export_user_data", Json{{"path", backup.string()}}.dump(), env);
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    EXPECT_GT(fs::file_size(backup), limit);
}

}  // namespace
}  // namespace zelk::test
