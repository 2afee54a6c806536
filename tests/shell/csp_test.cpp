/*
 * Completes an HTML document and its content security policy together: placeholders in the page
 * become nonces, and these and the given hashes are added to the matching directives. The nonce
 * source is passed in, so most tests use a counter and compare exact texts, while the last one
 * uses random nonces with the configured policy.
 */
#include "shell/csp.h"

#include <gtest/gtest.h>

#include "shell/context.h"

namespace zelk::shell {
namespace {

// Gives predictable nonces that count up from the start value. The count lives inside the lambda,
// so copies of the function count on separately.
std::function<std::uint64_t()> counter(std::uint64_t start) {
    return [n = start]() mutable { return n++; };
}

const std::vector<CspHashSource> kHashes = {
    {CspHashSource::Kind::Script, "'sha256-A'"},
    {CspHashSource::Kind::Script, "'sha256-B'"},
    {CspHashSource::Kind::Style, "'sha256-S'"},
};

TEST(Csp, AddsNoncesAndHashesToTheirDirectives) {
    // Only the style element has a placeholder, so script-src gains hashes and no nonce. New
    // sources go after the configured ones, nonces before hashes, each kind in its own directive.
    std::string html = "<style nonce=\"__ZELK_STYLE_NONCE__\"></style><script>x</script>";
    auto doc = complete_document(html, "default-src 'self'; style-src 'self' 'unsafe-inline' https://h; script-src 'self'",
                                 kHashes, counter(7));
    EXPECT_EQ(doc.html, "<style nonce=\"7\"></style><script>x</script>");
    EXPECT_EQ(doc.policy,
              "default-src 'self'; style-src 'self' 'unsafe-inline' https://h 'nonce-7' 'sha256-S'; "
              "script-src 'self' 'sha256-A' 'sha256-B'");
}

TEST(Csp, CreatesMissingDirectivesWithSelf) {
    auto doc = complete_document("<script nonce=\"__ZELK_SCRIPT_NONCE__\"></script>", "object-src 'none'",
                                 {kHashes[0]}, counter(1));
    EXPECT_EQ(doc.policy, "object-src 'none'; script-src 'self' 'nonce-1' 'sha256-A'");
}

TEST(Csp, LeavesPolicyAloneWithoutNoncesOrHashes) {
    // The doubled space after the semicolon comes out as one: the policy is taken apart and joined
    // again even when nothing is added.
    auto doc = complete_document("<p></p>", "default-src 'self';  img-src data:", {}, counter(1));
    EXPECT_EQ(doc.policy, "default-src 'self'; img-src data:");
}

TEST(Csp, EveryPlaceholderGetsItsOwnNonce) {
    // The same placeholder twice yields two values, 40 and 41, and both have to be listed in the
    // policy.
    auto doc = complete_document("__ZELK_STYLE_NONCE__ __ZELK_STYLE_NONCE__", "style-src 'self'", {}, counter(40));
    EXPECT_EQ(doc.html, "40 41");
    EXPECT_EQ(doc.policy, "style-src 'self' 'nonce-40' 'nonce-41'");
}

TEST(Csp, ConfiguredPolicyCompletedForIndex) {
    AssetTable empty;
    auto ctx = build_context(empty);
    // The entries are identical on purpose: all 39 must still be found in the policy, so repeated
    // hashes are not merged.
    std::vector<CspHashSource> hashes(39, {CspHashSource::Kind::Script, "'sha256-x'"});
    auto first = complete_document("<style nonce=\"__ZELK_STYLE_NONCE__\">", ctx.settings.security.content_security_policy,
                                   hashes, random_nonce);
    auto second = complete_document("<style nonce=\"__ZELK_STYLE_NONCE__\">",
                                    ctx.settings.security.content_security_policy, hashes, random_nonce);
    // The inputs are the same, so only the nonces can make the two documents differ. A nonce that
    // repeated would no longer be of use.
    EXPECT_NE(first.html, second.html);
    EXPECT_NE(first.policy, second.policy);
    auto script = first.policy.substr(first.policy.find("script-src"));
    // Stops at the end of the directive, so that sources of later ones are not counted.
    script = script.substr(0, script.find(';'));
    size_t count = 0;
    for (size_t p = script.find("'sha256-"); p != std::string::npos; p = script.find("'sha256-", p + 1)) ++count;
    EXPECT_EQ(count, 39u);
    EXPECT_EQ(script.find("'unsafe-inline'"), std::string::npos);
    auto style = first.policy.substr(first.policy.find("style-src"));
    style = style.substr(0, style.find(';'));
    // The nonce has to follow directly after the last source configured for styles.
    EXPECT_NE(style.find("https://api.fontshare.com 'nonce-"), std::string::npos) << style;
}

}  // namespace
}  // namespace zelk::shell
