#pragma once
// A Fontshare font-list page is free-form JSON: each value may sit under one of several keys.
// This picks out the list of a page and the values of one font object.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zelk::marketplace::fontshare {

struct FontObject {
    std::string slug;
    std::string family;
    std::string category;
    std::vector<std::uint32_t> weights;
    bool is_variable = false;
    std::string designer;

    bool operator==(const FontObject&) const = default;
};

// "fonts" when present (no list unless it is an array), else an array under "data", else the
// root when it is an array; null when the page has no list.
const nlohmann::json* page_font_list(const nlohmann::json& root);

// None when the value is not a non-empty object or has no string slug.
std::optional<FontObject> read_font_object(const nlohmann::json& value);

}  // namespace zelk::marketplace::fontshare
