/*
 * Checks how activation profiles are read from JSON, stored together as one settings value and
 * given new ids. parse_profile() and read_profiles() report errors with line and column, while
 * load_profiles() turns an unreadable list into an empty one. The StoredProfiles tests run against
 * a database in a temporary folder and compare the saved text byte for byte.
 */
#include "activation/profiles.h"

#include <gtest/gtest.h>

#include "db/settings.h"
#include "support/temp_dir.h"

namespace zelk::activation {
namespace {

// Folds success and error into one string, so that a table row needs a single expected text.
std::string result_text(const Result<ActivationProfile>& r) {
    return r.ok() ? profile_text(r.value()) : "error: " + r.error().detail;
}

TEST(ActivationProfiles, ReadsObjectsAndArraysStrictly) {
    struct Case {
        const char* text;
        const char* read;  // the profile as written back, or the error
    };
    // Object fields may come in any order and a missing scope becomes "temporary", but a given
    // scope is kept unchecked, even "Permanent". Unknown keys are skipped whatever their value,
    // yet a repeated key is an error even when unknown, as with "x". Keys are case-sensitive: "ID"
    // does not count as "id". The array form takes three or four elements in a fixed order.
    const Case cases[] = {
        {R"({"id":"a","name":"N","fontIds":["x","x"],"scope":"permanent"})",
         R"({"id":"a","name":"N","fontIds":["x","x"],"scope":"permanent"})"},
        {R"( {"fontIds":[],"name":"","id":""} )", R"({"id":"","name":"","fontIds":[],"scope":"temporary"})"},
        {R"({"id":"a","other":[1,{"deep":null}],"name":"N","fontIds":[],"Scope":5})",
         R"({"id":"a","name":"N","fontIds":[],"scope":"temporary"})"},
        {R"({"id":"a","name":"N","fontIds":[],"scope":"Permanent"})",
         R"({"id":"a","name":"N","fontIds":[],"scope":"Permanent"})"},
        {R"(["a","N",["x"]])", R"({"id":"a","name":"N","fontIds":["x"],"scope":"temporary"})"},
        {R"(["a","N",[],"process"])", R"({"id":"a","name":"N","fontIds":[],"scope":"process"})"},
        {R"(["a","N"])", "error: invalid length 2, expected struct ActivationProfile with 4 elements at line 1 column 9"},
        {R"([])", "error: invalid length 0, expected struct ActivationProfile with 4 elements at line 1 column 2"},
        {R"(["a","N",[],"process","x"])", 
         "error: invalid length 5, expected struct ActivationProfile with 4 elements at line 1 column 22"},
        {R"({"id":"a","name":"N"})", "error: missing field `fontIds` at line 1 column 21"},
        {R"({"ID":"a","name":"N","fontIds":[]})", "error: missing field `id` at line 1 column 34"},
        {R"({"id":"a","id":"b","name":"N","fontIds":[]})", "error: duplicate field `id` at line 1 column 15"},
        {R"({"x":1,"id":"a","x":2,"name":"N","fontIds":[]})", "error: duplicate field `x` at line 1 column 20"},
        {R"({"id":1,"name":"N","fontIds":[]})", "error: invalid type: integer `1`, expected a string at line 1 column 7"},
        {R"({"id":"a","name":"N","fontIds":["x",2]})", 
         "error: invalid type: integer `2`, expected a string at line 1 column 37"},
        {R"({"id":"a","name":"N","fontIds":[],"scope":null})", 
         "error: invalid type: null, expected a string at line 1 column 46"},
        {R"("a")", "error: invalid type: string \"a\", expected struct ActivationProfile at line 1 column 3"},
        {R"({"id":"a","name":"N","fontIds":[]} x)", "error: trailing characters at line 1 column 36"},
        {R"({"id":"a\u00e9\"","name":"\ud83d\ude00","fontIds":[]})",
         "{\"id\":\"a\u00e9\\\"\",\"name\":\"\U0001F600\",\"fontIds\":[],\"scope\":\"temporary\"}"},
        {"", "error: EOF while parsing a value at line 1 column 1"},
    };
    // Columns count from 1 and mark where reading stopped: in the array of five elements, column
    // 22 is the comma after the fourth.
    for (const auto& c : cases) EXPECT_EQ(result_text(parse_profile(c.text)), c.read) << c.text;
}

class StoredProfiles : public ::testing::Test {
protected:
    void store(const std::string& value) {
        auto conn = db_->conn();
        ASSERT_TRUE(db::set_setting(*conn, kProfilesKey, value).ok());
    }
    // Declared before `db_` because the database opens inside it; members are destroyed in reverse
    // order, so `db_` goes first.
    test::TempDir dir_;
    std::shared_ptr<db::Db> db_ = db::Db::open(dir_ / "zelk.db").value();
};

TEST_F(StoredProfiles, OnlyOneArrayOfValidProfilesReads) {
    // This text is 57 characters long, so in the case with a second array the closing bracket is
    // at column 59 and the stray "[" at column 61, as the error says.
    const std::string a = R"({"id":"a","name":"A","fontIds":["f"],"scope":"temporary"})";
    struct Case {
        std::string stored;  // "" leaves no row
        size_t count;        // profiles read, or
        const char* error;   // the reading error
    };
    const Case cases[] = {
        {"", 0, nullptr},
        {"[]", 0, nullptr},
        {" [" + a + ",\n" + a + "] ", 2, nullptr},
        {R"([["b","B",[]]])", 1, nullptr},
        {"garbage", 0, "expected value at line 1 column 1"},
        {"[" + a + "] []", 0, "trailing characters at line 1 column 61"},
        {R"([{"id":"a","name":"A"}])", 0, "missing field `fontIds` at line 1 column 22"},
        {a, 0, "invalid type: map, expected a sequence at line 1 column 1"},
    };
    for (const auto& c : cases) {
        {
            // Each case starts without a row. The connection ends with this block, before store()
            // asks for one of its own.
            auto conn = db_->conn();
            ASSERT_TRUE(conn->exec("DELETE FROM settings").ok());
        }
        if (!c.stored.empty()) store(c.stored);
        auto conn = db_->conn();
        auto read = read_profiles(*conn);
        if (c.error) {
            ASSERT_FALSE(read.ok()) << c.stored;
            EXPECT_EQ(read.error().detail, c.error) << c.stored;
            // The error that read_profiles() reports is not visible to callers of load_profiles().
            EXPECT_TRUE(load_profiles(*conn).empty());
        } else {
            ASSERT_TRUE(read.ok()) << c.stored << ": " << read.error().display();
            EXPECT_EQ(read.value().size(), c.count) << c.stored;
            EXPECT_EQ(load_profiles(*conn), read.value());
        }
    }
}

TEST_F(StoredProfiles, SavedListIsCompactInListOrder) {
    // The ids run "b", "a" and one scope is "x", to show that saving neither sorts nor checks.
    std::vector<ActivationProfile> list = {{"b", "B", {"1", "2"}, "process"}, {"a", "\u00C4 \"q\"", {}, "x"}};
    auto conn = db_->conn();
    ASSERT_TRUE(save_profiles(*conn, list).ok());
    EXPECT_EQ(db::get_setting(*conn, kProfilesKey).value(),
              R"([{"id":"b","name":"B","fontIds":["1","2"],"scope":"process"},)"
              "{\"id\":\"a\",\"name\":\"\u00C4 \\\"q\\\"\",\"fontIds\":[],\"scope\":\"x\"}]");
    EXPECT_EQ(load_profiles(*conn), list);
    // The JSON object and the direct text form must agree to the byte, field order included.
    for (const auto& p : list) EXPECT_EQ(profile_json(p).dump(), profile_text(p));
    // Saving an empty list stores "[]"; it does not remove the row.
    ASSERT_TRUE(save_profiles(*conn, {}).ok());
    EXPECT_EQ(db::get_setting(*conn, kProfilesKey).value(), "[]");
}

TEST(ActivationProfiles, GeneratedIdsAreMillisecondsKeptApart) {
    // A fixed time makes the generated ids predictable.
    const auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1765939200123));
    auto with = [](std::vector<std::string> ids) {
        std::vector<ActivationProfile> out;
        for (auto& id : ids) out.push_back({id, "", {}, "temporary"});
        return out;
    };
    EXPECT_EQ(generated_profile_id({}, now), "profile-1765939200123");
    // The plain id counts as the first, so the first clash gets "-2" and the next "-3"; an id from
    // another millisecond is no clash.
    EXPECT_EQ(generated_profile_id(with({"profile-1765939200123"}), now), "profile-1765939200123-2");
    EXPECT_EQ(generated_profile_id(with({"profile-1765939200123", "profile-1765939200123-2"}), now),
              "profile-1765939200123-3");
    EXPECT_EQ(generated_profile_id(with({"profile-1765939200122"}), now), "profile-1765939200123");
}

}  // namespace
}  // namespace zelk::activation
