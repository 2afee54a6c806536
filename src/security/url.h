#pragma once
// URLs parsed the way browsers parse them (the WHATWG URL Standard), so the host we check is
// the host a request goes to. Only what the fetch gate needs: special schemes in full, other
// schemes far enough to name their scheme and host.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace zelk::security {

struct Url {
    std::string scheme;    // lower-case, without ':'
    std::string username;  // percent-encoded
    std::string password;  // percent-encoded
    // A lower-case ASCII domain, dotted IPv4, "[IPv6]", or an opaque host of another scheme.
    std::optional<std::string> host;
    std::optional<std::uint16_t> port;  // absent when it is the scheme's default
    std::string path;                   // serialised, percent-encoded
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool special() const;
    // The whole URL as text; `with_fragment` false gives what is sent in a request.
    std::string href(bool with_fragment = true) const;
};

// Parses `input`, relative to `base` when given. The error is a message holding the parser's
// description of what is wrong, for example "relative URL without a base".
Result<Url> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace zelk::security
