#pragma once
// Completing the configured content-security policy for one served HTML document.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_table.h"

namespace zelk::shell {

// Placeholders the document carries in its nonce attributes; each is replaced per response.
inline constexpr std::string_view kScriptNoncePlaceholder = "__ZELK_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__ZELK_STYLE_NONCE__";

struct CompletedDocument {
    std::string html;
    std::string policy;
};

// Fresh nonces come from `next_nonce`; the served document and its policy header come back.
CompletedDocument complete_document(std::string html, std::string_view policy,
                                    const std::vector<CspHashSource>& hashes,
                                    const std::function<std::uint64_t()>& next_nonce);

// A random 64-bit number from the system's generator.
std::uint64_t random_nonce();

}  // namespace zelk::shell
