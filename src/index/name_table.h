#pragma once
// Name-table strings, chosen by language preference and decoded by platform and encoding.
#include <cstdint>
#include <optional>
#include <string>

#include "index/sfnt.h"

namespace zelk::index {

// The preferred record of a name id: US English, else plain English, else one without a
// known language, else the first. A record in an unsupported encoding gives the empty text
// and still counts; nullopt when the id has no record.
std::optional<std::string> name_string(const FaceTables& face, std::uint16_t name_id);

}  // namespace zelk::index
