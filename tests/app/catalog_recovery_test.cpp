/*
 * Calls open_or_recreate_catalog in-process on folders with a corrupt catalog, with a healthy one,
 * and with something that cannot be opened at all. Names starting with "zelk.db.bak." tell whether
 * a catalog was moved aside: corruption must leave exactly one and a new catalog at the current
 * schema version, while the tests of the other conditions look for none. The corruption test also
 * sends the log to its temporary folder, so it must set logging up before opening and flush before
 * reading.
 */
#include "app/catalog_recovery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/logging.h"
#include "db/db.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace zelk::app {
namespace {
using zelk::test::write_file;
namespace fs = std::filesystem;

std::vector<fs::path> backups(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (e.path().filename().string().rfind("zelk.db.bak.", 0) == 0) out.push_back(e.path());
    }
    return out;
}

TEST(CatalogRecovery, GarbageCatalogIsMovedAsideAndRecreated) {
    test::TempDir dir;
    const std::string garbage(8192, '\x5a');
    write_file(dir / "zelk.db", garbage);
    write_file(dir / "zelk.db-wal", "stale wal");
    write_file(dir / "zelk.db-shm", "stale shm");
    base::init_logging({.log_dir = dir / "logs", .to_stdout = false});

    auto before = std::chrono::system_clock::now();
    auto db = open_or_recreate_catalog(dir.path());
    ASSERT_TRUE(db.ok()) << db.error().display();

    auto found = backups(dir.path());
    ASSERT_EQ(found.size(), 1u);
    // The rest of the name is read as seconds since the epoch: "zelk.db.bak.1700000000" gives
    // 1700000000. The five seconds of tolerance cover a slow run.
    auto secs = std::stoll(found[0].filename().string().substr(std::string("zelk.db.bak.").size()));
    EXPECT_NEAR(static_cast<double>(secs),
                static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count()),
                5.0);
    std::ifstream kept(found[0], std::ios::binary);
    std::string kept_bytes((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(kept_bytes, garbage) << "the moved-aside catalog must be kept byte for byte";

    auto guard = db.value()->conn();
    auto st = guard->prepare("PRAGMA user_version");
    ASSERT_TRUE(st.ok());
    ASSERT_TRUE(st->step().value());
    EXPECT_EQ(st->column_int64(0), db::SCHEMA_VERSION);

    base::flush_logs();
    std::ifstream log(dir / "logs" / "ZELK.log");
    std::string log_text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(log_text.find("[ERROR] catalog database open failed: "), std::string::npos) << log_text;
    EXPECT_NE(log_text.find("; backing up and recreating"), std::string::npos);
    // Points logging away from the temporary folder before that folder is removed and before other
    // tests log.
    base::init_logging({.log_dir = {}, .to_stdout = false});
}

TEST(CatalogRecovery, AHealthyCatalogIsOpenedInPlace) {
    test::TempDir dir;
    ASSERT_TRUE(open_or_recreate_catalog(dir.path()).ok());
    // The first call finds an empty folder and creates the catalog; this one meets an existing
    // catalog and must keep it.
    ASSERT_TRUE(open_or_recreate_catalog(dir.path()).ok());
    EXPECT_TRUE(backups(dir.path()).empty());
}

// A catalog that cannot be opened for a reason other than corruption is left where it is, and
// the message names the folder and the system's cause.
TEST(CatalogRecovery, WhatCannotBeOpenedIsLeftInPlaceWithTheCauseNamed) {
    test::TempDir dir;
    write_file(dir / "plain-file", "not a folder");
    // A folder stands where the database file belongs. Its child lets the last check show that it
    // was neither emptied nor replaced.
    fs::create_directories(dir / "blocked" / "zelk.db" / "inside");
    struct Case {
        fs::path folder;
        std::string cause;
    };
    const Case cases[] = {
        {dir / "plain-file" / "data", "unable to open database file (Not a directory)"},
        {dir / "blocked", "unable to open database file (Is a directory)"},
    };
    for (const auto& c : cases) {
        auto db = open_or_recreate_catalog(c.folder);
        ASSERT_FALSE(db.ok());
        EXPECT_EQ(db.error().display(), "ZELK could not open its catalog database in " + c.folder.string() +
                                            ": database error: " + c.cause +
                                            ". Nothing was changed; start ZELK again once this is resolved.");
    }
    // Only this case is listed: the other folder lies beneath a plain file, so it cannot exist and
    // iterating over it would throw.
    EXPECT_TRUE(backups(dir / "blocked").empty());
    EXPECT_TRUE(fs::is_directory(dir / "blocked" / "zelk.db" / "inside"));
}

}  // namespace
}  // namespace zelk::app
