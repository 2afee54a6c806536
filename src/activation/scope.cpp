#include "activation/scope.h"

#include <string>

namespace zelk::activation {

Result<ActivationScope> parse_scope(std::string_view text) {
    if (text == "process") return ActivationScope::Process;
    if (text == "temporary") return ActivationScope::Temporary;
    if (text == "permanent") return ActivationScope::Permanent;
    return AppError::message("invalid scope: " + std::string(text));
}

std::string_view scope_text(ActivationScope scope) {
    switch (scope) {
        case ActivationScope::Process: return "process";
        case ActivationScope::Temporary: return "temporary";
        case ActivationScope::Permanent: return "permanent";
    }
    return "process";
}

}  // namespace zelk::activation
