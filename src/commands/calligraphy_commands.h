#pragma once
// The calligraphy panel: a skeleton letter written with a nib, and a catalog glyph traced with it.
#include <string>
#include <string_view>
#include <variant>

#include "commands/command.h"
#include "glyph/calligraphy_nib.h"

namespace zelk::commands {

// The `nib` argument from its JSON text: `kind` anywhere, the variant's fields required and
// finite in single precision, other keys ignored. Otherwise the reason for the argument error.
std::variant<glyph::NibSpec, std::string> read_nib(std::string_view json_text);

void register_calligraphy_commands(Dispatcher& d);

}  // namespace zelk::commands
