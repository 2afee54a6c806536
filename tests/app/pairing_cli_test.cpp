// The pair-list import through zelk-cli and the real dispatcher.
#include <gtest/gtest.h>

#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

TEST(PairingCli, ImportAnswersKeptAndSkipped) {
    TempDir dir;
    write_file(dir / "pairs.csv", "font_a,font_b,weight\nInter,Lora,2\nno comma\n\"Lato\",  Open Sans ,1\n");
    auto imported = run_cli_invoke(dir.path(), "import_cooccurrence_csv", R"({"path":")" + (dir / "pairs.csv").string() + R"("})");
    EXPECT_EQ(imported.exit_code, 0) << imported.err;
    EXPECT_EQ(imported.out, "[2,1]\n");

    auto missing = run_cli_invoke(dir.path(), "import_cooccurrence_csv", R"({"path":")" + (dir / "none.csv").string() + R"("})");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.err.rfind("read failed: ", 0), 0u) << missing.err;

    auto no_path = run_cli_invoke(dir.path(), "import_cooccurrence_csv", "{}");
    EXPECT_EQ(no_path.exit_code, 1);
    EXPECT_NE(no_path.err.find("path"), std::string::npos) << no_path.err;
}

}  // namespace
}  // namespace zelk::test
