/*
 * Checks parse_update_manifest against small hand-built JSON texts, covering a readable manifest
 * and the ways one is refused. The function read turns success and failure into one string, so a
 * single table states what is expected of both. The fixed key linux-x86_64 ties these expectations
 * to a build for that platform.
 */
#include "updater/manifest.h"

#include <gtest/gtest.h>

namespace zelk::updater {
namespace {

// On success the result is version, a space and the URL; on failure it is "error: " plus the
// display text, so neither outcome can pass for the other.
std::string read(const std::string& text) {
    auto m = parse_update_manifest(text);
    if (!m.ok()) return "error: " + m.error().display();
    return m->version + " " + m->package_url;
}

TEST(UpdateManifest, ReadsThisPlatformsEntry) {
    const std::string entry = R"("linux-x86_64": {"url": "https://u.example/z", "signature": "c2ln"})";
    // Adds only the outermost braces. A case that opens "platforms" closes it itself, and head
    // ends in a comma, so another member has to follow it.
    auto with = [](const std::string& members) { return "{" + members + "}"; };
    const std::string head = R"("version": "1.2.0", "notes": "n", "pub_date": "2026-12-01T12:00:00Z", )";
    struct {
        const char* label;
        std::string text;
        std::string read;
    } const cases[] = {
        {"complete", with(head + R"("platforms": {)" + entry + "}"), "1.2.0 https://u.example/z"},
        {"other platforms beside", with(head + R"("platforms": {"darwin-aarch64": 1, )" + entry + "}"),
         "1.2.0 https://u.example/z"},
        {"empty text", "", "error: malformed update manifest: "},
        {"array", "[]", "error: malformed update manifest: not a JSON object"},
        {"version a number", with(R"("version": 2, "platforms": {)" + entry + "}"),
         "error: malformed update manifest: \"version\" is missing or not a text"},
        {"no publication date", with(R"("version": "1.2.0", "notes": "n", "platforms": {)" + entry + "}"),
         "error: malformed update manifest: \"pub_date\" is missing or not a text"},
        {"platforms a list", with(head + R"("platforms": [])"),
         "error: malformed update manifest: \"platforms\" is missing or not an object"},
        {"entry not an object", with(head + R"("platforms": {"linux-x86_64": "https://u.example/z"})"),
         "error: the update manifest has no package for linux-x86_64"},
        {"no url", with(head + R"("platforms": {"linux-x86_64": {"signature": "c2ln"}})"),
         "error: malformed update manifest: platform linux-x86_64: \"url\" is missing or not a text"},
        {"url not a URL", with(head + R"("platforms": {"linux-x86_64": {"url": "zelk", "signature": "c2ln"}})"),
         "error: refused update package URL zelk: only https is allowed"},
        {"file URL", with(head + R"("platforms": {"linux-x86_64": {"url": "file:///tmp/z", "signature": "c2ln"}})"),
         "error: refused update package URL file:///tmp/z: only https is allowed"},
        {"deeply nested", with(head + R"("x": )" + std::string(64, '[') + std::string(64, ']') + R"(, "platforms": {)" + entry + "}"),
         "error: malformed update manifest: "},
    };
    // Only the start is compared, so an expectation ending in "manifest: " leaves the JSON
    // parser's own wording open. The nested case puts 64 arrays inside the outer object, 65 levels
    // in all, and must fail although its platform entry is complete.
    for (const auto& c : cases) EXPECT_TRUE(read(c.text).starts_with(c.read)) << c.label << ": " << read(c.text);
}

}  // namespace
}  // namespace zelk::updater
