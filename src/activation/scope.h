#pragma once
// How far an activation reaches; the text form is what the catalog, the profiles and the front
// end use.
#include <cstdint>
#include <string_view>

#include "base/error.h"

namespace zelk::activation {

enum class ActivationScope : std::uint8_t {
    Process = 0,    // this process only
    Temporary = 1,  // every program of this login session
    Permanent = 2,  // this user, at every login
};

// Exact, case-sensitive match; anything else fails with "invalid scope: " and the text.
Result<ActivationScope> parse_scope(std::string_view text);
std::string_view scope_text(ActivationScope scope);

}  // namespace zelk::activation
