#include "security/url.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "security/guarded_fetch.h"
#include "support/process.h"

namespace zelk::security {
namespace {

struct GateCase {
    const char* input;
    const char* answer;  // "ok", or the refusal text ("@" stands for ". Allowed: " and the list)
};

// The gate's answer for each URL; node's URL parser checks our scheme, host and serialisation.
const GateCase kGateCases[] = {
    {"HTTPS://FONTS.GSTATIC.COM/s/x.ttf", "ok"},
    {"https://fonts.gstatic.com:8443/x", "ok"},
    {"https://fonts.gstatic.com:443/x", "ok"},
    {"https://user:secret@fonts.gstatic.com/x", "ok"},
    {"https://%66onts.gstatic.com/x", "ok"},
    {"https://\xEF\xBC\xA6ONTS.gstatic.com/x", "ok"},
    {"https:\\\\fonts.gstatic.com\\a\\..\\x", "ok"},
    {"https:fonts.gstatic.com/x", "ok"},
    {"  https://fonts.gstatic.com/x y?q=a b#f\n", "ok"},
    {"https://fonts.gst\tatic.com/x", "ok"},
    {"https://fonts.gstatic.com/a/./b/../%2e%2E/c?x='\"#y`", "ok"},
    {"https://fonts.gstatic.com./x", "refused fetch from unapproved host: fonts.gstatic.com.@"},
    {"https://evil.fonts.gstatic.com/x", "refused fetch from unapproved host: evil.fonts.gstatic.com@"},
    {"https://142.250.0.1/x", "refused fetch from unapproved host: 142.250.0.1@"},
    {"https://0x7f.1/x", "refused fetch from unapproved host: 127.0.0.1@"},
    {"https://2130706433/x", "refused fetch from unapproved host: 127.0.0.1@"},
    {"https://0177.0.0.01/x", "refused fetch from unapproved host: 127.0.0.1@"},
    {"https://[0:0::1]/x", "refused fetch from unapproved host: [::1]@"},
    {"https://[1:0:0:2::3:0]/x", "refused fetch from unapproved host: [1::2:0:0:3:0]@"},
    {"https://[::ffff:1.2.3.4]/x", "refused fetch from unapproved host: [::ffff:102:304]@"},
    {"https://evil.example/fonts.gstatic.com?u=https://fonts.gstatic.com",
     "refused fetch from unapproved host: evil.example@"},
    {"https://fonts.gstatic.com@evil.example/x", "refused fetch from unapproved host: evil.example@"},
    {"https://evil.example\\@fonts.gstatic.com/x", "refused fetch from unapproved host: evil.example@"},
    {"https://b\xC3\xBC" "cher.example/", "refused fetch from unapproved host: xn--bcher-kva.example@"},
    {"http://fonts.gstatic.com/x", "refused non-https URL (scheme: http). Only https is allowed."},
    {"FTP://fonts.gstatic.com/x", "refused non-https URL (scheme: ftp). Only https is allowed."},
    {"javascript:alert(1)", "refused non-https URL (scheme: javascript). Only https is allowed."},
    {"file:///etc/passwd", "refused non-https URL (scheme: file). Only https is allowed."},
    {"/x", "invalid URL: relative URL without a base"},
    {"//fonts.gstatic.com/x", "invalid URL: relative URL without a base"},
    {"", "invalid URL: relative URL without a base"},
    {"https://", "invalid URL: empty host"},
    {"https://user@/x", "invalid URL: invalid credentials"},
    {"https://fonts.gstatic.com:99999/", "invalid URL: invalid port number"},
    {"https://fonts.gstatic.com:4a/", "invalid URL: invalid port number"},
    {"https://999999999999/", "invalid URL: invalid IPv4 address"},
    {"https://1.2.3.4.5/", "invalid URL: invalid IPv4 address"},
    {"https://1.256.3.4/", "invalid URL: invalid IPv4 address"},
    {"https://[1::2::3]/", "invalid URL: invalid IPv6 address"},
    {"https://[::1/", "invalid URL: invalid IPv6 address"},
    {"https://a b/", "invalid URL: invalid domain character"},
    {"https://a%00b/", "invalid URL: invalid domain character"},
    {"https://a<b/", "invalid URL: invalid domain character"},
};

struct RedirectCase {
    const char* base;
    const char* location;
};

const RedirectCase kRedirectCases[] = {
    {"https://fonts.gstatic.com/a/b/c?q", "d"},
    {"https://fonts.gstatic.com/a/b/c?q", "../d?x#f"},
    {"https://fonts.gstatic.com/a/b/c?q", "/d"},
    {"https://fonts.gstatic.com/a/b/c?q", "\\d"},
    {"https://fonts.gstatic.com/a/b/c?q", "?r"},
    {"https://fonts.gstatic.com/a/b/c?q", "#f"},
    {"https://fonts.gstatic.com/a/b/c?q", ""},
    {"https://fonts.gstatic.com/a/b/c?q", "//cdn.jsdelivr.net/x"},
    {"https://fonts.gstatic.com/a/b/c?q", "https:x/y"},
    {"https://fonts.gstatic.com/a/b/c?q", "https://cdn.jsdelivr.net:444/x"},
    {"https://fonts.gstatic.com/a/b/c?q", "http://cdn.jsdelivr.net/x"},
    {"https://fonts.gstatic.com/a/b/c?q", "../../../../d"},
};

std::string expand(std::string answer) {
    auto at = answer.find('@');
    if (at != std::string::npos) answer.replace(at, 1, ". Allowed: " + fetch_allowlist_text());
    return answer;
}

nlohmann::json node_parse(const nlohmann::json& cases) {
    const char* script = R"(
const out = JSON.parse(process.argv[1]).map(([input, base]) => {
  try {
    const u = base === null ? new URL(input) : new URL(input, base);
    return {ok: true, scheme: u.protocol.slice(0, -1), host: u.hostname, href: u.href};
  } catch (e) { return {ok: false}; }
});
console.log(JSON.stringify(out));)";
    auto result = test::run_process({"/usr/bin/node", "-e", script, cases.dump()});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    return nlohmann::json::parse(result.out);
}

void expect_agrees_with_node(const Result<Url>& ours, const nlohmann::json& node, const std::string& label) {
    ASSERT_EQ(ours.ok(), node["ok"].get<bool>()) << label << (ours.ok() ? "" : " ours: " + ours.error().detail);
    if (!ours.ok()) return;
    EXPECT_EQ(ours->scheme, node["scheme"]) << label;
    EXPECT_EQ(ours->host.value_or(""), node["host"]) << label;
    if (ours->special()) EXPECT_EQ(ours->href(), node["href"]) << label;
}

TEST(ParseUrl, GateAnswersAndNodeAgreesOnSchemeHostAndSerialisation) {
    nlohmann::json cases = nlohmann::json::array();
    for (const auto& c : kGateCases) cases.push_back({c.input, nullptr});
    auto node = node_parse(cases);
    for (std::size_t i = 0; i < std::size(kGateCases); ++i) {
        const auto& c = kGateCases[i];
        auto gate = check_fetch_url(c.input);
        EXPECT_EQ(gate.ok() ? std::string("ok") : gate.error().detail, expand(c.answer)) << c.input;
        expect_agrees_with_node(parse_url(c.input), node[i], c.input);
    }
}

TEST(ParseUrl, RedirectTargetsResolveAgainstTheCurrentUrlAsNodeDoes) {
    nlohmann::json cases = nlohmann::json::array();
    for (const auto& c : kRedirectCases) cases.push_back({c.location, c.base});
    auto node = node_parse(cases);
    for (std::size_t i = 0; i < std::size(kRedirectCases); ++i) {
        auto base = parse_url(kRedirectCases[i].base);
        ASSERT_TRUE(base.ok());
        expect_agrees_with_node(parse_url(kRedirectCases[i].location, &base.value()), node[i],
                                kRedirectCases[i].location);
    }
}

TEST(ParseUrl, RefusalListsTheTenHostsInOrder) {
    EXPECT_EQ(fetch_allowlist_text(),
              "cdn.jsdelivr.net, api.fontsource.org, api.fontshare.com, fonts.googleapis.com, fonts.gstatic.com, "
              "api.github.com, raw.githubusercontent.com, api.iconify.design, fonts.google.com, api.whatfontis.com");
}

}  // namespace
}  // namespace zelk::security
