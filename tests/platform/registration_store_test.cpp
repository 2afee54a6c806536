#include "platform/registration_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "base/json.h"
#include "support/font_env.h"

namespace zelk::platform {
namespace {

std::string read(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(RegistrationStore, SetsAndDeletesOnlyItsOwnValue) {
    test::FontEnv env;
    EXPECT_EQ(registration_store_path(), env / "config/com.zelk.ombrix/font-registrations.json");
    {
        RegistrationStore store;
        ASSERT_FALSE(open_registration_store(store));
        EXPECT_TRUE(store.values.empty());
        ASSERT_FALSE(set_registration_value(store, "Inter (OpenType)", "/a/Inter.ttf"));
    }
    EXPECT_EQ(Json::parse(read(registration_store_path())), Json({{"Inter (OpenType)", "/a/Inter.ttf"}}));
    {
        RegistrationStore store;
        ASSERT_FALSE(open_registration_store(store));
        EXPECT_EQ(store.values.at("Inter (OpenType)"), "/a/Inter.ttf");
        // Another font with the same file name must not erase this registration.
        ASSERT_FALSE(delete_registration_value(store, "Inter (OpenType)", "/b/Inter.ttf"));
        EXPECT_EQ(store.values.size(), 1u);
        ASSERT_FALSE(delete_registration_value(store, "Missing (OpenType)", "/x"));
        ASSERT_FALSE(delete_registration_value(store, "Inter (OpenType)", "/a/Inter.ttf"));
    }
    EXPECT_EQ(Json::parse(read(registration_store_path())), Json::object());
    std::set<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(registration_store_path().parent_path())) {
        files.insert(e.path().filename().string());
    }
    EXPECT_EQ(files, (std::set<std::string>{"font-registrations.json", "font-registrations.json.lock"}));
}

TEST(RegistrationStore, MalformedStoreIsAnErrorAndKept) {
    test::FontEnv env;
    std::filesystem::create_directories(registration_store_path().parent_path());
    for (const char* bad : {"{not json", "[1,2]", R"({"a": 3})"}) {
        { std::ofstream(registration_store_path()) << bad; }
        RegistrationStore store;
        EXPECT_TRUE(open_registration_store(store)) << bad;
        EXPECT_EQ(read(registration_store_path()), bad);
    }
}

}  // namespace
}  // namespace zelk::platform
