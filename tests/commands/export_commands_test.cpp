// write_file and the web-font exports through the dispatcher, with the Startup and Windows folders
// pointed into a temp tree; every CSS written for the fixtures goes through css-tree.
#include <gtest/gtest.h>

#include <set>

#include "base/sha256.h"
#include "support/env_scope.h"
#include "support/files.h"
#include "support/library_fixture.h"
#include "support/parsed_fonts.h"
#include "support/process.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

// Collects the path of each entry below root, folders included, so that two snapshots can be
// compared. Links are listed but not followed, and contents are not looked at: a file that is
// overwritten in place leaves the listing unchanged.
std::set<std::string> listing(const fs::path& root) {
    std::set<std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        out.insert(it->path().string());
    }
    return out;
}

// Members are initialised in the order they are declared, and that order matters: root is taken
// from tree, and env is built from root. root is canonical so that a temp folder reached through a
// link does not make the paths in expected messages differ from resolved ones.
struct ExportCommands : testing::Test {
    test::LibraryFixture lib;
    test::TempDir tree;
    fs::path root = fs::canonical(tree.path());
    test::EnvScope env{{{"XDG_CONFIG_HOME", (root / "config").string()}, {"WINDIR", (root / "Windows").string()}}};

    ExportCommands() {
        fs::create_directories(root / "config" / "autostart");
        // The protected folders really exist, so a refusal inside them cannot be mistaken for the
        // error about a missing parent directory.
        fs::create_directories(root / "Windows" / "Temp");
        fs::create_directories(root / "fonts");
    }

    // Catalog rows of a fixture copied into the tree, as a scan reads them.
    std::vector<db::FontRecord> add(const std::string& fixture) {
        auto path = root / "fonts" / fixture;
        // A fixture is copied only the first time, because copy_file fails when the target exists.
        // The result is a list since one font file can hold several faces.
        if (!fs::exists(path)) fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / fixture, path);
        return test::add_parsed_font(lib, path);
    }
    db::FontRecord add_row(db::FontRecord row) {
        lib.add_fonts({row});
        return row;
    }
    // Folds both outcomes into one string, "ok " plus the reply or the bare error text, so that a
    // table needs a single expected column.
    std::string write(const fs::path& path, const Json& data) {
        auto r = lib.call("write_file", Json{{"path", path.string()}, {"data", data}}.dump());
        return r.ok ? "ok " + r.json : r.error_text;
    }
};

TEST_F(ExportCommands, WriteFileTable) {
    fs::create_directories(root / "out");
    // linked.svg does not exist yet: the write has to go through a dangling link and create the
    // file it points to, which the checks after the loop confirm.
    fs::create_symlink(root / "out" / "linked.svg", root / "out" / "link.svg");
    // The link target need not exist, since creating a symlink does not check it. The refusal
    // depends on where the link leads, while the message shows the path that was asked for.
    fs::create_symlink("/etc/zelk-test.conf", root / "out" / "to-etc");
    fs::create_symlink(root / "config" / "autostart" / "x.desktop", root / "out" / "to-autostart");
    const std::string r = root.string();
    const std::tuple<std::string, Json, std::string> cases[] = {
        {r + "/out/empty.png", Json::array(), "ok null"},
        {r + "/out/bytes.bin", Json::array({0, 1, 127, 255}), "ok null"},
        {r + "/out/base64.bin", "AAF//w==", "ok null"},  // the page's form: base64 text
        {r + "/out/empty64.bin", "", "ok null"},
        {r + "/out/link.svg", Json::array({60, 115}), "ok null"},
        {"out/rel.png", Json::array(), "path must be absolute"},
        {r + "/missing/x.png", Json::array(), "parent directory does not exist"},
        {r + "/out/to-etc", Json::array({1}), "refused write to system path: " + r + "/out/to-etc"},
        {r + "/out/to-autostart", Json::array({1}), "refused write to Startup folder"},
        {r + "/config/autostart/zelk.desktop", Json::array({1}), "refused write to Startup folder"},
        {r + "/Windows/Temp/x", Json::array({1}), "refused write to Windows directory: " + r + "/Windows/Temp/x"},
    };
    for (const auto& [path, data, answer] : cases) {
        // The snapshot is taken anew for each case because the successful writes before it have
        // added files.
        const auto before = listing(root);
        EXPECT_EQ(write(path, data), answer) << path;
        if (!answer.starts_with("ok")) EXPECT_EQ(listing(root), before) << path;
    }
    EXPECT_EQ(test::read_all(root / "out" / "empty.png"), "");
    EXPECT_TRUE(fs::exists(root / "out" / "empty.png"));
    // The length is given explicitly because the text starts with a zero byte and would otherwise
    // end up empty. The base64 form AAF//w== decodes to the same four bytes, 00 01 7F FF.
    EXPECT_EQ(test::read_all(root / "out" / "bytes.bin"), std::string("\x00\x01\x7f\xff", 4));
    EXPECT_EQ(test::read_all(root / "out" / "base64.bin"), std::string("\x00\x01\x7f\xff", 4));
    EXPECT_EQ(test::read_all(root / "out" / "empty64.bin"), "");
    EXPECT_TRUE(fs::exists(root / "out" / "empty64.bin"));
    // The bytes 60 and 115 are "<s". They arrive in the target, and the link itself is still a
    // link, not replaced by a regular file.
    EXPECT_EQ(test::read_all(root / "out" / "linked.svg"), "<s");
    EXPECT_TRUE(fs::is_symlink(root / "out" / "link.svg"));
    // Writing one byte over the four-byte file must leave only that byte, 9, which is a tab;
    // leftovers of the old content would show in the comparison.
    EXPECT_EQ(write(root / "out" / "bytes.bin", Json::array({9})), "ok null");
    EXPECT_EQ(test::read_all(root / "out" / "bytes.bin"), "\t");
}

// The window hands over uploaded bytes as a binary value: every byte value, none turned to text.
TEST_F(ExportCommands, WriteFileTakesRawBytes) {
    fs::create_directories(root / "out");
    std::vector<std::uint8_t> bytes(256 * 3);
    // The cast wraps at 256, so the 768 bytes run through 0 to 255 three times.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    for (const auto& [name, content] : {std::pair{"raw.bin", bytes}, std::pair{"raw-empty.bin", std::vector<std::uint8_t>{}}}) {
        Json args{{"path", (root / "out" / name).string()}, {"data", Json::binary(content)}};
        // The arguments go in as a Json value, not as dumped text as in write, because JSON text
        // has no binary type.
        auto r = lib.dispatcher.invoke("write_file", args, lib.state);
        ASSERT_TRUE(r.ok) << r.error_text;
        EXPECT_EQ(test::read_all(root / "out" / name), std::string(content.begin(), content.end())) << name;
    }
}

TEST_F(ExportCommands, WriteFileArgumentsAreCheckedFirst) {
    // The first four are arrays with an element that is not a byte value. The strings are invalid
    // base64: "abc" is not a multiple of four long, "AA=A" has padding in the middle, and the last
    // holds a newline after a complete group.
    for (const char* data : {"[256]", "[-1]", "[1.5]", "[\"a\"]", "\"abc\"", "\"AA=A\"", "\"AAF/\\n\"", "null"}) {
        auto text = lib.fails("write_file", R"({"path":")" + (root / "x").string() + R"(","data":)" + data + "}");
        EXPECT_NE(text.find("`data`"), std::string::npos) << data << ": " << text;
    }
    // The parent of x exists and the path is an allowed one, so only the check of the data keeps
    // the file from being created.
    EXPECT_FALSE(fs::exists(root / "x"));
}

TEST_F(ExportCommands, ExportWritesTheCopyAndItsCss) {
    auto row = add("static.ttf").at(0);
    const auto dest = root / "site" / "fonts";
    // Only the parent of dest is created here; the export has to make the last folder itself.
    fs::create_directories(root / "site");
    auto css = lib.ok("export_webfont", Json{{"id", row.id}, {"destDir", dest.string()}}.dump());
    // The copy is named after the PostScript name, not after the source file static.ttf, and the
    // CSS must refer to that same name.
    const std::string file = row.postscript_name + ".ttf";
    EXPECT_EQ(css, "/* " + row.full_name + " — generated by ZELK */\n@font-face {\nfont-family: '" + row.family_name +
                       "';\nfont-style: normal;\nfont-weight: " + std::to_string(row.weight_class) +
                       ";\nfont-display: swap;\nsrc: url('" + file + "') format('truetype');\n}");
    EXPECT_EQ(test::read_all(dest / "fonts.css"), css.get<std::string>());
    EXPECT_EQ(test::read_all(dest / file), test::read_all(row.path));

    auto subsets = lib.ok("export_webfont_subsets", Json{{"id", row.id}, {"destDir", dest.string()}}.dump());
    EXPECT_EQ(test::read_all(dest / "fonts.css"), subsets.get<std::string>());
    EXPECT_TRUE(subsets.get<std::string>().starts_with("/* " + row.full_name +
                                                       " — generated by ZELK (unicode-range subsets) */\n@font-face {\n"));
    // The second export goes into the same folder and replaces fonts.css; the listing shows that
    // neither run left an extra file behind.
    EXPECT_EQ(std::set<std::string>({(dest / file).string(), (dest / "fonts.css").string()}), listing(dest));
}

TEST_F(ExportCommands, FailuresCreateNothing) {
    auto row = add("static.ttf").at(0);
    // The snapshot comes after add, which itself copies the fixture into the tree.
    const auto before = listing(root);
    // Apart from the unknown id, each case uses a valid font, so the error must come from the
    // folder. "new" has an existing parent and would be created if the id were looked up too late,
    // whereas "a/b" fails because "a" is missing: only one level is ever made.
    const std::pair<Json, std::string> cases[] = {
        {{{"id", "nope"}, {"destDir", (root / "new").string()}}, "font not found: nope"},
        {{{"id", row.id}, {"destDir", (root / "a" / "b").string()}}, "parent directory does not exist"},
        {{{"id", row.id}, {"destDir", "site"}}, "path must be absolute"},
        {{{"id", row.id}, {"destDir", (root / "Windows" / "Temp" / "w").string()}},
         "refused write to Windows directory: " + (root / "Windows" / "Temp" / "w").string()},
        {{{"id", row.id}, {"destDir", "/etc"}}, "refused write to system path: /etc"},
    };
    for (const char* command : {"export_webfont", "export_webfont_subsets"}) {
        for (const auto& [payload, answer] : cases) EXPECT_EQ(lib.fails(command, payload.dump()), answer) << payload;
    }
    EXPECT_EQ(listing(root), before);
    EXPECT_EQ(lib.fails("generate_fontface_css", R"({"id":"nope"})"), "font not found: nope");
}

TEST_F(ExportCommands, ExportIntoTheFontsOwnFolderKeepsTheFont) {
    auto row = add("static.ttf").at(0);
    // The font is stored under the very name the export gives it.
    const auto own = root / "fonts" / (row.postscript_name + ".ttf");
    // After the rename the row is stored again with its new path, so source and destination of the
    // export are one and the same file. Copying by opening the destination for writing would empty
    // the font before it was read.
    fs::rename(row.path, own);
    row.path = own.string();
    add_row(row);
    // The digest is taken before the first export and compared after each one, so damage done by
    // either command shows up.
    const auto digest = base::file_sha256_hex(own).value();
    for (const char* command : {"export_webfont", "export_webfont_subsets"}) {
        auto css = lib.ok(command, Json{{"id", row.id}, {"destDir", (root / "fonts").string()}}.dump());
        EXPECT_EQ(base::file_sha256_hex(own).value(), digest);
        EXPECT_EQ(test::read_all(root / "fonts" / "fonts.css"), css.get<std::string>());
    }
}

TEST_F(ExportCommands, ExportedFileThatIsALinkIsJudgedWhereItPoints) {
    auto row = add("static.ttf").at(0);
    fs::create_directories(root / "site");
    fs::create_symlink("/etc/zelk-test.ttf", root / "site" / (row.postscript_name + ".ttf"));
    EXPECT_EQ(lib.fails("export_webfont", Json{{"id", row.id}, {"destDir", (root / "site").string()}}.dump()),
              "refused write to system path: " + (root / "site" / (row.postscript_name + ".ttf")).string());
    // No stylesheet may be left behind when the font file is refused, so the link has to be judged
    // before fonts.css is written.
    EXPECT_FALSE(fs::exists(root / "site" / "fonts.css"));
}

TEST_F(ExportCommands, GeneratedRuleNamesTheSourceFile) {
    auto row = add("static.ttf").at(0);
    auto css = lib.ok("generate_fontface_css", Json{{"id", row.id}}.dump()).get<std::string>();
    // Without an export there is no renamed copy, so the rule points to the source's own file
    // name. The properties are indented by two spaces here, unlike in the exported stylesheet.
    EXPECT_NE(css.find("  src: url('static.ttf') format('truetype');\n}"), std::string::npos) << css;
}

TEST_F(ExportCommands, EveryFixturesCssParsesWithCssTree) {
    std::vector<db::FontRecord> rows;
    std::vector<std::string> web_fonts;
    for (const auto& entry : fs::directory_iterator(fs::path(ZELK_TEST_FIXTURES) / "fonts")) {
        const auto name = entry.path().filename().string();
        // Web fonts are set aside and do not go through add; their rows are made by hand in the
        // next loop.
        if (name.ends_with(".woff") || name.ends_with(".woff2")) {
            web_fonts.push_back(name);
            continue;
        }
        for (auto& row : add(name)) rows.push_back(std::move(row));
    }
    // The catalog's rows of web fonts, as their own scan would make them.
    for (const auto& name : web_fonts) {
        // The id is 63 letters and one digit, 64 characters as in a SHA-256 hex string. Each pass
        // adds one row, so the last digit differs for up to ten web fonts in a row.
        auto row = test::sample_font(std::string(63, 'w') + std::to_string(rows.size() % 10), "Web " + name);
        fs::copy_file(fs::path(ZELK_TEST_FIXTURES) / "fonts" / name, root / "fonts" / name);
        row.path = (root / "fonts" / name).string();
        row.format = name.ends_with("2") ? db::FontFormat::Woff2 : db::FontFormat::Woff;
        rows.push_back(add_row(row));
    }
    // This row tries to break out of the CSS: the family holds a quote, a backslash, a newline and
    // a brace, and the full name would close the header comment early. With the empty PostScript
    // name, the exported file needs a name from elsewhere.
    auto odd = test::sample_font(std::string(64, 'e'), "It's \\ odd\n'}", "Bold");
    odd.full_name = "Ends */ early";
    odd.path = (root / "fonts" / "static.ttf").string();
    odd.postscript_name = "";
    rows.push_back(add_row(odd));
    // Guards against a pass that proves nothing, for example when the fixture folder holds hardly
    // any fonts.
    ASSERT_GT(rows.size(), 20u);

    std::vector<std::string> argv = {"/usr/bin/node", std::string(ZELK_TEST_FIXTURES) + "/css_check.mjs"};
    std::vector<std::string> families;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto dir = root / "out" / std::to_string(i);
        // Each row gets its own folder, so exports do not overwrite each other, and it must exist
        // first because an export creates only the last level.
        fs::create_directories(dir);
        lib.ok("export_webfont", Json{{"id", rows[i].id}, {"destDir", (dir / "single").string()}}.dump());
        argv.push_back((dir / "single" / "fonts.css").string());
        lib.ok("export_webfont_subsets", Json{{"id", rows[i].id}, {"destDir", (dir / "subsets").string()}}.dump());
        argv.push_back((dir / "subsets" / "fonts.css").string());
        test::write_file(dir / "generated.css",
                        lib.ok("generate_fontface_css", Json{{"id", rows[i].id}}.dump()).get<std::string>());
        argv.push_back((dir / "generated.css").string());
        // Three stylesheets were added to argv for this row, so its family goes in three times;
        // this keeps families[i] in step with the i-th file checked.
        families.insert(families.end(), 3, rows[i].family_name);
    }
    // One node process takes all the files at once instead of one start per stylesheet.
    auto checked = test::run_process(argv);
    ASSERT_EQ(checked.exit_code, 0) << checked.err;
    auto parsed = Json::parse(checked.out);
    // Both lists are indexed together below, so a length mismatch must stop the test here.
    ASSERT_EQ(parsed.size(), families.size());
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        EXPECT_EQ(parsed[i]["errors"], Json::array()) << parsed[i]["file"];
        ASSERT_FALSE(parsed[i]["rules"].empty()) << parsed[i]["file"];
        for (const auto& rule : parsed[i]["rules"]) {
            // The parsed family must equal the catalog's name exactly, which for the odd row means
            // that its escaped quote, backslash and newline are read back unchanged.
            EXPECT_EQ(rule["family"], families[i]) << parsed[i]["file"];
            EXPECT_EQ(rule["font-display"], "swap");
        }
    }
}

}  // namespace
}  // namespace zelk::commands
