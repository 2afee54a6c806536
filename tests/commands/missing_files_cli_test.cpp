// Source folders and font files that are gone, through zelk-cli on copies of Debian's fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "base/json.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";

struct MissingFilesCli : ::testing::Test {
    TempDir dir;
    std::map<std::string, std::string> env{{"HOME", dir / "home"},         {"XDG_DATA_HOME", dir / "data"},
                                           {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_CACHE_HOME", dir / "cache"},
                                           {"XDG_STATE_HOME", dir / "state"},   {"XDG_RUNTIME_DIR", dir / "run"},
                                           {"APPDATA", dir / "roaming"},        {"LOCALAPPDATA", dir / "local"}};
    fs::path home = dir / "fonts";   // a folder that stays
    fs::path drive = dir / "drive";  // a folder on a drive that gets unplugged

    void SetUp() override {
        fs::create_directories(home);
        fs::create_directories(drive / "cjk");
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) fs::copy_file(kDejaVu / name, home / name);
        fs::copy_file(kDejaVu / "DejaVuSerif.ttf", drive / "DejaVuSerif.ttf");
        fs::copy_file("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", drive / "cjk" / "wqy-microhei.ttc");
        ok("add_source", Json{{"path", home.string()}, {"recursive", true}}.dump());
        ok("add_source", Json{{"path", drive.string()}, {"recursive", true}}.dump());
    }

    ProcessResult invoke(const std::string& name, const std::string& payload = "{}") {
        return run_cli_invoke(dir.path(), name, payload, env);
    }
    Json ok(const std::string& name, const std::string& payload = "{}") {
        auto r = invoke(name, payload);
        EXPECT_EQ(r.exit_code, 0) << name << " " << payload << ": " << r.err;
        return r.exit_code == 0 ? Json::parse(r.out) : Json();
    }
    // Path → whether its record says the file is missing, from list_fonts.
    std::map<std::string, bool> missing_by_path() {
        std::map<std::string, bool> out;
        for (const auto& f : ok("list_fonts", R"({"limit":50000})")) {
            out[f["path"]] = f.value("fileMissing", false);
            if (f.contains("fileMissing")) EXPECT_EQ(f["fileMissing"], true) << "the key is only ever true";
        }
        return out;
    }
    std::map<std::string, bool> available_by_path() {
        std::map<std::string, bool> out;
        for (const auto& s : ok("list_sources")) out[s["path"]] = s["available"];
        return out;
    }
    std::string id_at(const fs::path& path) {
        for (const auto& f : ok("list_fonts", R"({"limit":50000})"))
            if (f["path"] == path.string()) return f["id"];
        ADD_FAILURE() << "no font at " << path;
        return {};
    }
};

TEST_F(MissingFilesCli, UnpluggedSourceIsReportedAndItsFontsStay) {
    auto first = ok("scan_library");
    EXPECT_EQ(first["missingSources"], Json::array());
    const auto before = missing_by_path();
    ASSERT_EQ(before.size(), 4u) << "two DejaVu files and one two-face collection, one path each";
    for (const auto& [path, missing] : before) EXPECT_FALSE(missing) << path;
    EXPECT_EQ(available_by_path(), (std::map<std::string, bool>{{home.string(), true}, {drive.string(), true}}));
    const auto faces = ok("library_stats")["fonts"];
    EXPECT_EQ(faces, 5);

    fs::rename(drive, dir / "unplugged");
    auto rescan = ok("scan_library");
    EXPECT_EQ(rescan["missingSources"], Json::array({drive.string()}));
    EXPECT_EQ(rescan["total"], 2);
    EXPECT_EQ(available_by_path(), (std::map<std::string, bool>{{home.string(), true}, {drive.string(), false}}));
    EXPECT_EQ(ok("library_stats")["fonts"], faces);
    const auto after = missing_by_path();
    EXPECT_EQ(after, (std::map<std::string, bool>{{(home / "DejaVuSans.ttf").string(), false},
                                                  {(home / "DejaVuSans-Bold.ttf").string(), false},
                                                  {(drive / "DejaVuSerif.ttf").string(), true},
                                                  {(drive / "cjk" / "wqy-microhei.ttc").string(), true}}));

    // Plugged in again: everything is back as it was.
    fs::rename(dir / "unplugged", drive);
    EXPECT_EQ(ok("scan_library")["missingSources"], Json::array());
    EXPECT_EQ(available_by_path(), (std::map<std::string, bool>{{home.string(), true}, {drive.string(), true}}));
    EXPECT_EQ(missing_by_path(), before);
}

TEST_F(MissingFilesCli, DeletedFileIsMarkedAndRefusesActivation) {
    const auto gone = home / "DejaVuSans-Bold.ttf";
    const auto id = id_at(gone);
    const auto kept = id_at(home / "DejaVuSans.ttf");
    fs::remove(gone);

    auto record = ok("get_font", Json{{"id", id}}.dump());
    EXPECT_EQ(record["fileMissing"], true);
    EXPECT_FALSE(ok("get_font", Json{{"id", kept}}.dump()).contains("fileMissing"));
    EXPECT_EQ(missing_by_path()[gone.string()], true);

    for (const char* scope : {"process", "temporary", "permanent"}) {
        auto r = invoke("activate_font", Json{{"id", id}, {"scope", scope}}.dump());
        EXPECT_EQ(r.exit_code, 1) << scope;
        EXPECT_EQ(r.err, "font file is missing: " + gone.string() + "\n") << scope;
    }
    // Nothing was recorded as active, and a present font still activates.
    EXPECT_EQ(ok("list_active_fonts"), Json::array());
    ok("activate_font", Json{{"id", kept}, {"scope", "process"}}.dump());
}

}  // namespace
}  // namespace zelk::test
