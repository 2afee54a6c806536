/*
 * Runs the two licence commands through a Dispatcher against a database in a temporary folder.
 * SetUp opens the database and registers the commands before each test. After that add stores a
 * row, call sends a JSON payload, and font reads the row back, so the tests judge what was stored
 * and not just the reply, which is null on success for set_font_license.
 */
#include "commands/license_commands.h"

#include <gtest/gtest.h>

#include "db/db.h"
#include "db/font_store.h"
#include "support/sample_font.h"
#include "support/temp_dir.h"

namespace zelk::commands {
namespace {

class LicenseCommands : public ::testing::Test {
protected:
    void SetUp() override {
        state_.db = db::Db::open(dir_ / "zelk.db").value();
        register_license_commands(d_);
    }

    // Only the type is replaced; the licence text and URL stay those of the sample, which name the
    // OFL. A failed ASSERT leaves this helper, not the test that called it.
    void add(const std::string& id, const std::string& license_type) {
        auto f = test::sample_font(id, "Family" + id.substr(0, 1));
        f.license_type = license_type;
        auto conn = state_.db->conn();
        ASSERT_TRUE(db::upsert_font(*conn, f).ok());
    }

    db::FontRecord font(const std::string& id) {
        auto conn = state_.db->conn();
        return db::get_font_by_id(*conn, id).value();
    }

    // The payload must be well-formed JSON, as Json::parse throws on anything else before the
    // dispatcher is reached.
    Reply call(const std::string& name, const std::string& payload) {
        return d_.invoke(name, Json::parse(payload), state_);
    }

    // Declared before state_, so it is destroyed after it: the state lets go of the database
    // before the folder goes.
    test::TempDir dir_;
    commands::AppState state_;
    Dispatcher d_;
    const std::string a_ = std::string(64, 'a');
};

TEST_F(LicenseCommands, OnlyGivenFieldsChange) {
    add(a_, "ofl");
    auto reply = call("set_font_license", R"({"id":")" + a_ + R"(","origin":"marketplace:fontshare"})");
    ASSERT_TRUE(reply.ok) << reply.error_text;
    EXPECT_EQ(reply.json, "null");
    auto f = font(a_);
    EXPECT_EQ(f.origin, "marketplace:fontshare");
    EXPECT_EQ(f.license, "Licensed under the OFL");
    EXPECT_EQ(f.license_url, "https://openfontlicense.org");
    EXPECT_EQ(f.license_type, "ofl");
}

TEST_F(LicenseCommands, TypeFromTheGivenTextsOnly) {
    add(a_, "ofl");
    // The stored URL names the OFL, but only the given URL (none here) is classified.
    auto reply =
        call("set_font_license", R"({"id":")" + a_ + R"(","license":"All rights reserved","licenseUrl":null})");
    ASSERT_TRUE(reply.ok) << reply.error_text;
    auto f = font(a_);
    EXPECT_EQ(f.license, "All rights reserved");
    // The new text alone decides: "All rights reserved" gives commercial and replaces the stored
    // ofl.
    EXPECT_EQ(f.license_type, "commercial");
    // A null URL counts as not given, so the stored one is kept.
    EXPECT_EQ(f.license_url, "https://openfontlicense.org");
}

TEST_F(LicenseCommands, GivenTypeIsStoredUnchanged) {
    add(a_, "ofl");
    auto reply =
        call("set_font_license", R"({"id":")" + a_ + R"(","license":"MIT License","licenseType":"Custom Deal"})");
    ASSERT_TRUE(reply.ok) << reply.error_text;
    // A given type wins over whatever the licence text would yield, and it need not be a known
    // type.
    EXPECT_EQ(font(a_).license_type, "Custom Deal");
}

// An empty string counts as not given, so this command cannot blank a stored field.
TEST_F(LicenseCommands, EmptyTextsKeepStoredValues) {
    add(a_, "ofl");
    auto reply = call("set_font_license",
                      R"({"id":")" + a_ + R"(","license":"","licenseUrl":"","licenseType":"","origin":""})");
    ASSERT_TRUE(reply.ok) << reply.error_text;
    auto f = font(a_);
    EXPECT_EQ(f.license, "Licensed under the OFL");
    EXPECT_EQ(f.license_type, "ofl");
    EXPECT_EQ(f.origin, "user-import");
}

TEST_F(LicenseCommands, UnknownIdAndBadArguments) {
    // An unknown id is no error: the call succeeds and changes nothing.
    auto reply = call("set_font_license", R"({"id":"nope","license":"OFL"})");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.json, "null");
    auto missing = call("set_font_license", R"({"license":"OFL"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error_text.find("id"), std::string::npos);
    // Arguments are checked for type first, so this fails although the unknown id alone would not.
    auto typed = call("set_font_license", R"({"id":"x","license":42})");
    EXPECT_FALSE(typed.ok);
}

TEST_F(LicenseCommands, ListCountsPerType) {
    auto empty = call("list_license_types", "{}");
    ASSERT_TRUE(empty.ok);
    EXPECT_EQ(empty.json, "[]");
    add(std::string(64, '1'), "ofl");
    add(std::string(64, '2'), "ofl");
    add(std::string(64, '3'), "ofl");
    add(std::string(64, '4'), "");
    add(std::string(64, '5'), "unknown");
    add(std::string(64, '6'), "mit");
    auto reply = call("list_license_types", "{}");
    ASSERT_TRUE(reply.ok) << reply.error_text;
    // The empty type and "unknown" are counted together, 1 + 1 = 2, and the largest count comes
    // first.
    EXPECT_EQ(reply.json, R"([["ofl",3],["unknown",2],["mit",1]])");
}

}  // namespace
}  // namespace zelk::commands
