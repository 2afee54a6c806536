#include "commands/source_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "app/command_table.h"
#include "app/headless.h"
#include "db/db.h"
#include "support/temp_dir.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(ZELK_TEST_FIXTURES) / "fonts";

struct SourceCommands : ::testing::Test {
    test::TempDir dir;
    commands::AppState state;
    Dispatcher dispatcher = app::build_dispatcher();
    fs::path fonts = dir / "fonts";

    void SetUp() override {
        state = app::make_headless_state(dir / "data", nullptr).value();
        fs::create_directories(fonts);
        fs::copy_file(kFixtures / "static.ttf", fonts / "static.ttf");
        fs::create_directories(fonts / "sub");
        fs::copy_file(kFixtures / "trio.ttc", fonts / "sub" / "trio.ttc");
    }
    Reply call(const std::string& name, const Json& payload = Json::object()) {
        return dispatcher.invoke(name, payload, state);
    }
    Json ok(const std::string& name, const Json& payload = Json::object()) {
        auto reply = call(name, payload);
        EXPECT_TRUE(reply.ok) << name << ": " << reply.error_text;
        return reply.ok ? Json::parse(reply.json) : Json();
    }
    std::int64_t font_count() {
        auto guard = state.db->conn();
        auto st = guard->prepare("SELECT COUNT(*) FROM fonts").value();
        st.step().value();
        return st.column_int64(0);
    }
};

TEST_F(SourceCommands, AddSourceRegistersGrantsAndIndexes) {
    auto id = ok("add_source", {{"path", fonts.string()}, {"recursive", true}});
    ASSERT_TRUE(id.is_number_integer());
    EXPECT_EQ(font_count(), 4);
    EXPECT_TRUE(state.app.asset_scope->is_allowed(fonts / "sub" / "trio.ttc"));

    auto sources = ok("list_sources");
    ASSERT_EQ(sources.size(), 1u);
    const auto& s = sources[0];
    EXPECT_EQ(s["id"], id);
    EXPECT_EQ(s["path"], fonts.string());
    EXPECT_EQ(s["recursive"], true);
    std::vector<std::string> keys;
    for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "path", "recursive", "added_at", "available"}));
    EXPECT_EQ(s["available"], true);
}

// A source folder that cannot be read is unavailable and named by the scan; its fonts stay.
TEST_F(SourceCommands, UnreachableSourcesAreMarkedAndKeepTheirFonts) {
    struct Case {
        const char* name;
        const char* font;
        std::function<void(const fs::path&)> make_unreachable;
    };
    const Case cases[] = {
        {"moved away", "cubic.otf", [](const fs::path& p) { fs::rename(p, p.string() + ".moved"); }},
        {"replaced by a file", "variable.ttf",
         [](const fs::path& p) {
             fs::remove_all(p);
             std::ofstream(p) << "x";
         }},
        {"a link to nowhere", "grid.ttf",
         [](const fs::path& p) {
             fs::remove_all(p);
             fs::create_symlink(p.string() + ".nowhere", p);
         }},
    };
    ok("add_source", {{"path", fonts.string()}, {"recursive", true}});
    std::vector<std::string> drives;
    for (const auto& t : cases) {
        drives.push_back((dir / t.name).string());
        fs::create_directories(drives.back());
        fs::copy_file(kFixtures / t.font, fs::path(drives.back()) / t.font);
        ok("add_source", {{"path", drives.back()}, {"recursive", true}});
    }
    const auto before = font_count();
    ASSERT_EQ(before, 4 + 3);
    EXPECT_EQ(ok("scan_library")["missingSources"], Json::array());

    for (std::size_t i = 0; i < std::size(cases); ++i) cases[i].make_unreachable(drives[i]);
    auto scanned = ok("scan_library");
    std::vector<std::string> missing = scanned["missingSources"];
    std::sort(missing.begin(), missing.end());
    std::sort(drives.begin(), drives.end());
    EXPECT_EQ(missing, drives);
    EXPECT_EQ(font_count(), before);
    for (const auto& s : ok("list_sources"))
        EXPECT_EQ(s["available"], s["path"] == fonts.string()) << s.dump();
}

TEST_F(SourceCommands, NonRecursiveSourceIndexesAndGrantsDirectEntriesOnly) {
    ok("add_source", {{"path", fonts.string()}, {"recursive", false}});
    EXPECT_EQ(font_count(), 1);
    EXPECT_TRUE(state.app.asset_scope->is_allowed(fonts / "static.ttf"));
    EXPECT_FALSE(state.app.asset_scope->is_allowed(fonts / "sub" / "trio.ttc"));
}

TEST_F(SourceCommands, AddSourceTwiceKeepsOneRowAndTheFirstFlag) {
    auto first = ok("add_source", {{"path", fonts.string()}, {"recursive", false}});
    EXPECT_EQ(font_count(), 1);
    auto second = ok("add_source", {{"path", fonts.string()}, {"recursive", true}});
    EXPECT_EQ(first, second);
    EXPECT_EQ(font_count(), 4) << "the second call indexes as its own argument says";
    auto sources = ok("list_sources");
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]["recursive"], false);
}

// Stored absolute and normalised, so font paths never depend on the working folder.
TEST_F(SourceCommands, OneFolderWrittenInManyWaysIsOneAbsoluteSource) {
    auto plain = ok("add_source", {{"path", fonts.string()}, {"recursive", true}});
    const std::string spellings[] = {
        fonts.string() + "/",
        fonts.string() + "//",
        (fonts / "sub" / "..").string(),
        (fonts / "." / "").string(),
        fs::relative(fonts, fs::current_path()).string(),
    };
    for (const auto& spelling : spellings)
        EXPECT_EQ(ok("add_source", {{"path", spelling}, {"recursive", true}}), plain) << spelling;
    auto sources = ok("list_sources");
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]["path"], fonts.string());
    EXPECT_EQ(font_count(), 4);
}

TEST_F(SourceCommands, AddSourceRefusals) {
    struct Case {
        Json payload;
        std::string error;
    };
    const fs::path file = fonts / "static.ttf";
    const Case cases[] = {
        {{{"path", file.string()}, {"recursive", true}}, "not a directory: " + file.string()},
        {{{"path", (dir / "missing").string()}, {"recursive", true}}, "not a directory: " + (dir / "missing").string()},
        {{{"path", fonts.string()}}, "invalid args `recursive` for command `add_source`: command add_source missing "
                                     "required key recursive"},
        {{{"path", 5}, {"recursive", true}},
         "invalid args `path` for command `add_source`: invalid type: integer `5`, expected a string"},
    };
    for (const auto& c : cases) {
        auto reply = call("add_source", c.payload);
        EXPECT_FALSE(reply.ok);
        EXPECT_EQ(reply.error_text, c.error);
    }
    EXPECT_EQ(ok("list_sources"), Json::array());
    EXPECT_EQ(font_count(), 0);
}

TEST_F(SourceCommands, EmptyFolderIsRegisteredWithoutFonts) {
    fs::create_directories(dir / "empty");
    auto id = ok("add_source", {{"path", (dir / "empty").string()}, {"recursive", true}});
    EXPECT_TRUE(id.is_number_integer());
    EXPECT_EQ(font_count(), 0);
}

TEST_F(SourceCommands, RemoveSourceKeepsFontsAndToleratesUnknownIds) {
    auto id = ok("add_source", {{"path", fonts.string()}, {"recursive", true}});
    EXPECT_EQ(ok("remove_source", {{"id", 9999}}), Json(nullptr));
    EXPECT_EQ(ok("list_sources").size(), 1u);
    EXPECT_EQ(ok("remove_source", {{"id", id}}), Json(nullptr));
    EXPECT_EQ(ok("list_sources"), Json::array());
    EXPECT_EQ(font_count(), 4);
    EXPECT_EQ(call("remove_source", {{"id", "1"}}).error_text,
              "invalid args `id` for command `remove_source`: invalid type: string \"1\", expected i64");
}

TEST_F(SourceCommands, VaultPathIsSourceAndAddVaultSource) {
    auto path = ok("vault_path");
    EXPECT_EQ(path, (dir / "data" / "vault").string());
    EXPECT_TRUE(fs::is_directory(path.get<std::string>()));
    EXPECT_EQ(ok("vault_path"), path);

    EXPECT_EQ(ok("vault_is_source"), false);
    EXPECT_EQ(ok("add_vault_source"), Json(nullptr));
    EXPECT_EQ(ok("add_vault_source"), Json(nullptr));
    EXPECT_EQ(ok("vault_is_source"), true);
    auto sources = ok("list_sources");
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]["path"], path);
    EXPECT_EQ(sources[0]["recursive"], true);
    EXPECT_TRUE(state.app.asset_scope->is_allowed(path.get<std::string>() + "/x.ttf"))
        << "the vault is a source like any other once added";
}

TEST_F(SourceCommands, RemovingASourceTakesItOutOfTheScope) {
    auto id = ok("add_source", {{"path", fonts.string()}, {"recursive", true}});
    state.app.asset_scope->allow_directory(dir / "fixed", false);
    ok("remove_source", {{"id", id}});
    EXPECT_FALSE(state.app.asset_scope->is_allowed(fonts / "static.ttf"));
    EXPECT_TRUE(state.app.asset_scope->is_allowed(dir / "fixed" / "a.ttf"));
}

TEST_F(SourceCommands, AnyFolderNamedVaultCounts) {
    fs::create_directories(dir / "Vault");
    ok("add_source", {{"path", (dir / "Vault").string()}, {"recursive", true}});
    EXPECT_EQ(ok("vault_is_source"), true);
}

TEST_F(SourceCommands, CopyToVault) {
    ok("add_source", {{"path", fonts.string()}, {"recursive", true}});
    std::string alpha_id, gamma1_id;
    {
        auto guard = state.db->conn();
        auto st = guard->prepare("SELECT id, path FROM fonts ORDER BY id").value();
        while (st.step().value()) {
            std::string id = st.column_text(0);
            std::string path = st.column_text(1);
            if (path.ends_with("static.ttf")) alpha_id = id;
            if (id.ends_with("#1")) gamma1_id = id;
        }
    }
    ASSERT_FALSE(alpha_id.empty());
    ASSERT_FALSE(gamma1_id.empty());
    const fs::path vault = dir / "data" / "vault";

    EXPECT_EQ(ok("copy_to_vault", {{"id", alpha_id}}), (vault / "static.ttf").string());
    EXPECT_EQ(ok("copy_to_vault", {{"id", alpha_id}}), (vault / "static.ttf").string());
    EXPECT_EQ(ok("copy_to_vault", {{"id", gamma1_id}}), (vault / "trio.ttc").string());
    EXPECT_EQ(fs::file_size(vault / "trio.ttc"), fs::file_size(fonts / "sub" / "trio.ttc"));

    // Another font under the same name elsewhere: it gets a name of its own.
    fs::create_directories(dir / "other");
    fs::copy_file(kFixtures / "cubic.otf", dir / "other" / "static.ttf");
    ok("add_source", {{"path", (dir / "other").string()}, {"recursive", true}});
    std::string impostor;
    {
        auto guard = state.db->conn();
        auto st = guard->prepare("SELECT id FROM fonts WHERE path = ?").value();
        st.bind_text(1, (dir / "other" / "static.ttf").string());
        ASSERT_TRUE(st.step().value());
        impostor = st.column_text(0);
    }
    EXPECT_EQ(ok("copy_to_vault", {{"id", impostor}}), (vault / "static (2).ttf").string());

    auto unknown = call("copy_to_vault", {{"id", "nope"}});
    EXPECT_EQ(unknown.error_text, "font not found: nope");
}

}  // namespace
}  // namespace zelk::commands
