// The identification key at rest, through zelk-cli on private session buses: one where the
// desktop keyring runs unlocked, one where it runs locked, one with no Secret Service at all.
// sqlite3 shows what is stored.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <sstream>

#include "base/json.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace zelk::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKey = "wfi-Key at Rest 7";
constexpr const char* kPrefix = "zelk-sealed:v1:";

enum class Bus { Keyring, LockedKeyring, NoSecretService };

// A session bus that can start nothing: no Secret Service is reachable on it.
constexpr const char* kBareBusConfig = R"(<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
)";

struct KeyAtRest {
    TempDir dir;
    std::map<std::string, std::string> env{{"HOME", dir / "home"},         {"XDG_DATA_HOME", dir / "data"},
                                           {"XDG_CONFIG_HOME", dir / "config"}, {"XDG_CACHE_HOME", dir / "cache"},
                                           {"XDG_STATE_HOME", dir / "state"},   {"XDG_RUNTIME_DIR", dir / "run"},
                                           {"APPDATA", dir / "roaming"},        {"LOCALAPPDATA", dir / "local"}};
    fs::path key_file = dir / "config" / "com.zelk.ombrix" / "secret-key";

    KeyAtRest() {
        fs::create_directories(dir / "run");
        fs::permissions(dir / "run", fs::perms::owner_all);
        write_file(dir / "bare-bus.conf", kBareBusConfig);
    }

    // One zelk-cli run on a bus of its own that ends with it; with Bus::Keyring the keyring
    // daemon is started on that bus and unlocked with a fixed password first, with
    // Bus::LockedKeyring it is started and left locked.
    ProcessResult invoke(Bus bus, const std::string& name, const Json& payload) {
        std::vector<std::string> argv = {"/usr/bin/dbus-run-session"};
        if (bus == Bus::NoSecretService) argv.push_back("--config-file=" + (dir / "bare-bus.conf").string());
        argv.insert(argv.end(), {"--", "/bin/sh", "-c"});
        switch (bus) {
        case Bus::Keyring:
            argv.push_back("printf test-password | /usr/bin/gnome-keyring-daemon --unlock --components=secrets "
                           ">/dev/null && exec \"$@\"");
            break;
        case Bus::LockedKeyring:
            argv.push_back("/usr/bin/gnome-keyring-daemon --components=secrets >/dev/null && exec \"$@\"");
            break;
        case Bus::NoSecretService:
            argv.push_back("exec \"$@\"");
            break;
        }
        argv.insert(argv.end(), {"sh", ZELK_CLI_PATH, "--data-dir", dir.path().string(), "invoke", name, payload.dump()});
        auto r = run_process(argv, env);
        r.err = without_bus_lines(r.err);
        return r;
    }
    // The bus daemon's own complaints (an fd limit it may not raise) share the error output.
    static std::string without_bus_lines(const std::string& err) {
        std::istringstream lines(err);
        std::string out, line;
        while (std::getline(lines, line)) {
            if (!line.starts_with("dbus-daemon[")) out += line + "\n";
        }
        return out;
    }
    Json ok(Bus bus, const std::string& name, const Json& payload) {
        auto r = invoke(bus, name, payload);
        EXPECT_EQ(r.exit_code, 0) << name << ": " << r.err;
        return r.exit_code == 0 ? Json::parse(r.out) : Json();
    }
    void set_key(Bus bus, const std::string& value) {
        ok(bus, "set_setting", Json{{"input", {{"key", "fontIdApiKey"}, {"value", value}}}});
    }
    Json get_key(Bus bus) { return ok(bus, "get_setting", Json{{"key", "fontIdApiKey"}}); }
    std::string sqlite(const std::string& sql) {
        auto r = run_process({"/usr/bin/sqlite3", (dir / "zelk.db").string(), sql});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return r.out;
    }
    std::string stored() { return sqlite("SELECT value FROM settings WHERE key = 'fontIdApiKey';"); }
    std::string log() { return read_all(dir / "logs" / "ZELK.log"); }
};

TEST(KeyAtRest, InTheKeyringOnlyTheSealedValueIsStored) {
    KeyAtRest t;
    t.set_key(Bus::Keyring, kKey);
    auto first = t.stored();
    EXPECT_EQ(first.rfind(kPrefix, 0), 0u) << first;
    EXPECT_EQ(first.find("Rest"), std::string::npos);
    EXPECT_EQ(t.get_key(Bus::Keyring), kKey);
    EXPECT_FALSE(fs::exists(t.key_file));
    EXPECT_TRUE(fs::exists(t.dir / "data" / "keyrings"));
    EXPECT_EQ(count_of(t.log(), "settings key kept in the desktop keyring"), 2) << t.log();

    // Each write draws a fresh nonce.
    t.set_key(Bus::Keyring, kKey);
    EXPECT_NE(t.stored(), first);
    EXPECT_EQ(t.get_key(Bus::Keyring), kKey);

    // Another setting is stored as given; an empty key clears it in clear.
    t.ok(Bus::Keyring, "set_setting", Json{{"input", {{"key", "theme"}, {"value", kKey}}}});
    EXPECT_EQ(t.sqlite("SELECT value FROM settings WHERE key = 'theme';"), std::string(kKey) + "\n");
    t.set_key(Bus::Keyring, "");
    EXPECT_EQ(t.stored(), "\n");
    EXPECT_EQ(t.get_key(Bus::Keyring), "");
}

TEST(KeyAtRest, WithoutASecretServiceTheKeyLivesInAPrivateFile) {
    KeyAtRest t;
    t.set_key(Bus::NoSecretService, kKey);
    EXPECT_EQ(t.stored().rfind(kPrefix, 0), 0u) << t.stored();
    EXPECT_EQ(t.stored().find("Rest"), std::string::npos);
    ASSERT_TRUE(fs::exists(t.key_file));
    struct stat st {};
    ASSERT_EQ(stat(t.key_file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(t.get_key(Bus::NoSecretService), kKey);
    EXPECT_EQ(count_of(t.log(), "settings key kept in the file " + t.key_file.string()), 2) << t.log();

    // Once a keyring appears the key moves into it, and what was sealed before still opens.
    EXPECT_EQ(t.get_key(Bus::Keyring), kKey);
    EXPECT_FALSE(fs::exists(t.key_file));
    EXPECT_EQ(t.get_key(Bus::Keyring), kKey);
}

// A locked keyring may hold the key: no second key is made to seal with, which would leave the
// first one's values unreadable; the call names the keyring and changes nothing.
TEST(KeyAtRest, ALockedKeyringIsNamedAndNoSecondKeyIsMade) {
    KeyAtRest t;
    t.set_key(Bus::Keyring, kKey);
    const auto sealed = t.stored();
    const std::string locked =
        "the settings key cannot be read: the desktop keyring is locked; unlock it and try again\n";
    struct Call {
        const char* name;
        Json payload;
    };
    const Call calls[] = {
        {"get_setting", Json{{"key", "fontIdApiKey"}}},
        {"set_setting", Json{{"input", {{"key", "fontIdApiKey"}, {"value", "another"}}}}},
    };
    for (const auto& [name, payload] : calls) {
        auto r = t.invoke(Bus::LockedKeyring, name, payload);
        EXPECT_EQ(r.exit_code, 1) << name;
        EXPECT_EQ(r.err, locked) << name;
        EXPECT_FALSE(fs::exists(t.key_file)) << name;
        EXPECT_EQ(t.stored(), sealed) << name;
    }
    // Other settings do not need the key.
    t.ok(Bus::LockedKeyring, "set_setting", Json{{"input", {{"key", "theme"}, {"value", "dark"}}}});
    EXPECT_EQ(t.get_key(Bus::Keyring), kKey);
}

// A key file means the key never reached the keyring: it still serves while the keyring is
// locked, and moves in once it is open.
TEST(KeyAtRest, AKeyFileServesWhileTheKeyringIsLocked) {
    KeyAtRest t;
    t.ok(Bus::Keyring, "set_setting", Json{{"input", {{"key", "theme"}, {"value", "dark"}}}});  // makes the keyring
    t.set_key(Bus::NoSecretService, kKey);
    ASSERT_TRUE(fs::exists(t.key_file));
    EXPECT_EQ(t.get_key(Bus::LockedKeyring), kKey);
    t.set_key(Bus::LockedKeyring, kKey);
    EXPECT_TRUE(fs::exists(t.key_file));
    EXPECT_EQ(t.get_key(Bus::Keyring), kKey);
    EXPECT_FALSE(fs::exists(t.key_file));
}

TEST(KeyAtRest, AClearValueStoredEarlierStillReads) {
    for (Bus bus : {Bus::Keyring, Bus::NoSecretService}) {
        KeyAtRest t;
        t.ok(bus, "get_setting", Json{{"key", "theme"}});  // creates the catalog
        t.sqlite("INSERT INTO settings (key, value) VALUES ('fontIdApiKey', 'plain-old-key');");
        EXPECT_EQ(t.get_key(bus), "plain-old-key");
        EXPECT_EQ(t.stored(), "plain-old-key\n");
    }
}

TEST(KeyAtRest, ADamagedValueIsAClearErrorAndChangesNothing) {
    KeyAtRest t;
    t.set_key(Bus::NoSecretService, kKey);
    auto sealed = t.stored();
    sealed.pop_back();  // the line end
    const std::string body = sealed.substr(std::string(kPrefix).size());
    std::string flipped = body;
    flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
    const std::string damaged[] = {
        kPrefix + flipped,                     // a changed byte fails the tag
        kPrefix + body.substr(0, 16),          // cut short
        kPrefix + body.substr(0, body.size() - 1) + "!",  // not base64
        std::string(kPrefix),                  // nothing after the prefix
    };
    for (const auto& value : damaged) {
        t.sqlite("UPDATE settings SET value = '" + value + "' WHERE key = 'fontIdApiKey';");
        auto r = t.invoke(Bus::NoSecretService, "get_setting", Json{{"key", "fontIdApiKey"}});
        EXPECT_EQ(r.exit_code, 1) << value;
        EXPECT_EQ(r.err, "the stored fontIdApiKey cannot be decrypted: it is damaged or was encrypted under another "
                         "key; set it again\n") << value;
        EXPECT_EQ(t.stored(), value + "\n");
    }
    // A key file that does not hold a key is named, and nothing is written.
    t.sqlite("UPDATE settings SET value = '" + sealed + "' WHERE key = 'fontIdApiKey';");
    write_file(t.key_file, "not a key");
    auto r = t.invoke(Bus::NoSecretService, "set_setting",
                      Json{{"input", {{"key", "fontIdApiKey"}, {"value", "another"}}}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "the secret key file " + t.key_file.string() + " is damaged\n");
    EXPECT_EQ(t.stored(), sealed + "\n");
}

}  // namespace
}  // namespace zelk::test
