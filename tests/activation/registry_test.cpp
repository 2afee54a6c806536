/*
 * Checks that a registry keyed by font id holds one entry per id: a second insert under an id
 * replaces the first, and removal returns the stored entry and leaves the other id alone.
 */
#include "activation/registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zelk::activation {
namespace {

ActiveFont font(const std::string& id, ActivationScope scope) { return {id, "/f/" + id + ".ttf", scope}; }

TEST(Registry, InsertReplacesRemoveHandsTheEntryBack) {
    Registry r;
    EXPECT_FALSE(r.remove("a").has_value());
    r.insert("a", font("a", ActivationScope::Process), ActivationScope::Process);
    r.insert("b", font("b", ActivationScope::Temporary), ActivationScope::Temporary);
    r.insert("a", font("a", ActivationScope::Permanent), ActivationScope::Permanent);
    // Sorted first, so the check does not depend on listing order; two ids after three inserts
    // show that "a" was replaced, not added.
    auto ids = r.active_ids();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(r.contains("a"));

    auto a = r.remove("a");
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->scope, ActivationScope::Permanent);
    EXPECT_EQ(a->font.path, "/f/a.ttf");
    EXPECT_FALSE(r.contains("a"));
    EXPECT_FALSE(r.remove("a").has_value());
    EXPECT_EQ(r.active_ids(), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace zelk::activation
