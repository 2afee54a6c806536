// The one-time store behind the reply and upload addresses: a body is taken once, by an
// unguessable token, within its time, and what waits together stays under its bound.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "shell/handoff_store.h"

namespace zelk::shell {
namespace {

using namespace std::chrono_literals;
using Clock = ReplyStore::Clock;

TEST(HandoffStore, ABodyIsTakenOnceByItsToken) {
    // The first argument is how long a body may wait, the second how many bytes may wait together,
    // here 1 MiB.
    ReplyStore store(1min, 1 << 20);
    auto token = store.put("[1,2,3]");
    ASSERT_TRUE(token);
    EXPECT_TRUE(is_handoff_token(*token)) << *token;
    // A well-formed token that was never handed out gives nothing and leaves the waiting body
    // where it is.
    EXPECT_EQ(store.take("0123456789abcdef0123456789abcdef"), std::nullopt);
    EXPECT_EQ(store.take(*token), "[1,2,3]");
    EXPECT_EQ(store.take(*token), std::nullopt);
    EXPECT_EQ(store.held_bytes(), 0u);
}

TEST(HandoffStore, TokensAreFreshRandomHex) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(new_handoff_token());
    // The set drops duplicates, so a full count means no token came twice.
    EXPECT_EQ(seen.size(), 1000u);
    for (const auto& token : seen) EXPECT_TRUE(is_handoff_token(token)) << token;
}

TEST(HandoffStore, TokenForm) {
    // [text, is a token]
    const std::pair<std::string, bool> cases[] = {
        {"0123456789abcdef0123456789abcdef", true},
        {"0123456789ABCDEF0123456789abcdef", false},  // one spelling only
        {"0123456789abcdef0123456789abcde", false},
        {"0123456789abcdef0123456789abcdef0", false},
        {"0123456789abcdef0123456789abcdeg", false},
        {"../../../etc/passwd/0123456789ab", false},
        {"", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(is_handoff_token(text), ok) << text;
}

TEST(HandoffStore, AnUnclaimedBodyExpiresAndFreesItsRoom) {
    ReplyStore store(30s, 10);
    // Every later moment is computed from this one and passed in, so the test runs through 39
    // seconds without sleeping.
    const auto t0 = Clock::now();
    auto early = store.put("12345", t0);
    auto late = store.put("67890", t0 + 10s);
    ASSERT_TRUE(early && late);
    // The two bodies of 5 bytes fill the bound of 10 exactly, so not even one more byte fits.
    EXPECT_FALSE(store.put("x", t0 + 10s)) << "the bound holds while both wait";
    // A body is gone as soon as its full 30 seconds have passed, not only after them. The later
    // one was put at 10 seconds and lasts until 40, so it can still be taken at 39.
    EXPECT_EQ(store.take(*early, t0 + 30s), std::nullopt) << "its time is up";
    EXPECT_EQ(store.held_bytes(), 5u);
    EXPECT_TRUE(store.put("abcde", t0 + 30s)) << "room again once the first expired";
    EXPECT_EQ(store.take(*late, t0 + 39s), "67890");
}

TEST(HandoffStore, WhatWaitsTogetherStaysUnderTheBound) {
    ReplyStore store(1min, 8);
    EXPECT_FALSE(store.put("123456789")) << "larger than the bound alone";
    auto a = store.put("1234");
    auto b = store.put("5678");
    ASSERT_TRUE(a && b);
    // 4 + 4 reaches the bound of 8. Taking the first body frees 4 bytes, and the same put then
    // succeeds.
    EXPECT_FALSE(store.put("9"));
    EXPECT_EQ(store.take(*a), "1234");
    EXPECT_TRUE(store.put("9"));
    EXPECT_TRUE(store.put("")) << "an empty body always fits";
}

TEST(HandoffStore, APageChosenTokenIsCheckedAndNeverReplacesAWaitingBody) {
    UploadStore store(1min, 1 << 20);
    const std::string token = "00112233445566778899aabbccddeeff";
    EXPECT_FALSE(store.put_as("not-a-token", {1}));
    EXPECT_TRUE(store.put_as(token, {1, 2}));
    // The refusal leaves the first body untouched, as the take below shows.
    EXPECT_FALSE(store.put_as(token, {3})) << "a second body under one token is refused";
    EXPECT_EQ(store.take(token), (std::vector<std::uint8_t>{1, 2}));
}

TEST(HandoffStore, ManyThreadsPutAndTake) {
    ReplyStore store(1min, 1 << 20);
    std::vector<std::thread> threads;
    std::atomic<int> found{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto token = store.put(std::string(100, 'x'));
                // Each thread holds at most one body, so no more than 800 bytes wait at a time and
                // no put is refused for lack of room. Every round must therefore find its body: 8
                // threads of 200 rounds make 1600.
                if (token && store.take(*token)) ++found;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(found.load(), 1600);
    EXPECT_EQ(store.held_bytes(), 0u);
}

TEST(ClaimUploads, ArgumentsStandingForUploadsBecomeTheirBytes) {
    UploadStore uploads(1min, 1 << 20);
    const std::string token = new_handoff_token();
    ASSERT_TRUE(uploads.put_as(token, {0, 255, 10}));
    // A record with the single member $upload stands for uploaded bytes. The second record has
    // another member beside it, so it has to pass through unchanged, although its $upload is no
    // token.
    Json args{{"path", "/tmp/x"}, {"data", {{"$upload", token}}}, {"other", {{"$upload", 1}, {"b", 2}}}};
    // The arguments are changed in place: the record is replaced by the bytes, which leave the
    // store at the same time.
    ASSERT_TRUE(claim_uploads(uploads, args).ok());
    ASSERT_TRUE(args["data"].is_binary());
    EXPECT_EQ(args["data"].get_binary(), (std::vector<std::uint8_t>{0, 255, 10}));
    EXPECT_EQ(args["path"], "/tmp/x");
    EXPECT_EQ(args["other"], (Json{{"$upload", 1}, {"b", 2}})) << "a record with more members is a plain value";
    EXPECT_EQ(uploads.held_bytes(), 0u);
}

TEST(ClaimUploads, MissingBytesFailNamingTheArgument) {
    UploadStore uploads(1min, 1 << 20);
    const std::string token = new_handoff_token();
    ASSERT_TRUE(uploads.put_as(token, {1}));
    Json first{{"data", {{"$upload", token}}}};
    // This claim uses the token up, which sets up the first case below.
    ASSERT_TRUE(claim_uploads(uploads, first).ok());
    // [the argument, why its bytes are not there]
    const std::pair<Json, const char*> cases[] = {
        {Json{{"$upload", token}}, "used already"},
        {Json{{"$upload", new_handoff_token()}}, "never uploaded"},
        {Json{{"$upload", 7}}, "not a token"},
    };
    for (const auto& [value, why] : cases) {
        Json args{{"content", value}};
        auto claimed = claim_uploads(uploads, args);
        ASSERT_FALSE(claimed.ok()) << why;
        EXPECT_EQ(claimed.error().display(),
                  "the bytes of `content` did not arrive: their upload was already used, has expired or failed")
            << why;
    }
    // An array has no named arguments to look through, so the claim succeeds without doing
    // anything.
    Json plain = Json::array({1, 2});
    EXPECT_TRUE(claim_uploads(uploads, plain).ok()) << "arguments that are not a record are left alone";
}

}  // namespace
}  // namespace zelk::shell
