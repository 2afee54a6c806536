#pragma once
// Name-table strings, chosen by language preference and decoded by platform and encoding.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "index/sfnt.h"

namespace zelk::index {

// The chosen record of every name id of a face, found in one pass over the name table so
// that many lookups (axis and instance names) stay linear in the table's size.
class NameIndex {
public:
    explicit NameIndex(const FaceTables& face);
    std::optional<std::string> get(std::uint16_t name_id) const;

private:
    struct Choice {
        int rank = 4;
        Bytes text;
        std::uint16_t platform = 0;
        std::uint16_t encoding = 0;
    };
    std::unordered_map<std::uint16_t, Choice> chosen_;
};

// The preferred record of a name id: US English, else plain English, else one without a
// known language, else the first. A record in an unsupported encoding gives the empty text
// and still counts; nullopt when the id has no record.
std::optional<std::string> name_string(const FaceTables& face, std::uint16_t name_id);

}  // namespace zelk::index
