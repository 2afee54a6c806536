// The key file, with no session bus to find a keyring on. The keyring side runs through
// zelk-cli on private buses (tests/commands/settings_key_at_rest_test.cpp).
#include "platform/secret_key.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/env_scope.h"
#include "support/files.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace zelk::platform {
namespace {

namespace fs = std::filesystem;

struct NoKeyring : ::testing::Test {
    test::TempDir dir;
    test::EnvScope env{{{"XDG_CONFIG_HOME", (dir / "config").string()},
                        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (dir / "no-bus").string()},
                        {"DISPLAY", std::nullopt}}};
    fs::path file = dir / "config" / "com.zelk.ombrix" / "secret-key";

    unsigned mode() {
        struct stat st {};
        return stat(file.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
    }
};

TEST_F(NoKeyring, TheKeyIsCreatedOnceInAFileForTheUserAlone) {
    test::LogCapture log;
    auto first = user_secret_key();
    ASSERT_TRUE(first.ok()) << first.error().display();
    EXPECT_EQ(first->store, SecretKeyStore::File);
    EXPECT_EQ(secret_key_file(), file);
    EXPECT_EQ(mode(), 0600u);
    EXPECT_EQ(test::read_all(file), security::secret_key_text(first->key));
    auto again = user_secret_key();
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->key, first->key);
    auto text = log.text();
    EXPECT_EQ(test::count_of(text, "settings key kept in the file " + file.string() + " (desktop keyring unavailable: "),
              1)
        << text;
    EXPECT_EQ(text.find(security::secret_key_text(first->key)), std::string::npos);
}

TEST_F(NoKeyring, AFileReadableByOthersIsNarrowedAndADamagedOneNamed) {
    auto key = security::random_secret_key().value();
    test::write_file(file, security::secret_key_text(key));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    auto found = user_secret_key();
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found->key, key);
    EXPECT_EQ(mode(), 0600u);

    test::write_file(file, "AAAA");
    auto damaged = user_secret_key();
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().display(), "the secret key file " + file.string() + " is damaged");
    EXPECT_EQ(test::read_all(file), "AAAA");
}

TEST_F(NoKeyring, ALinkInTheKeysPlaceIsRefusedAndItsTargetLeftAsItWas) {
    // Another user's file, or one of the user's own that is meant to be readable.
    const fs::path target = dir / "elsewhere" / "notes.txt";
    test::write_file(target, security::secret_key_text(security::random_secret_key().value()));
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    const auto before = test::read_all(target);
    for (const fs::path& link_to : {target, dir / "elsewhere" / "missing"}) {
        fs::create_directories(file.parent_path());
        fs::create_symlink(link_to, file);
        auto key = user_secret_key();
        ASSERT_FALSE(key.ok()) << link_to;
        EXPECT_EQ(key.error().display(), "the secret key file " + file.string() + " is not a regular file");
        EXPECT_TRUE(fs::is_symlink(file));
        fs::remove(file);
    }
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(test::read_all(target), before);
    EXPECT_FALSE(fs::exists(dir / "elsewhere" / "missing"));
}

}  // namespace
}  // namespace zelk::platform
