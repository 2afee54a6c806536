#pragma once
// One family of the Google Fonts metadata feed, which gives one JSON object per line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace zelk::marketplace::google_fonts {

struct GMetaFamily {
    std::string family;
    std::optional<std::string> category;
    std::vector<std::string> subsets;
    std::vector<std::int64_t> weights;
    std::vector<std::int64_t> styles;  // 1 is italic, every other value upright

    bool operator==(const GMetaFamily&) const = default;
};

// Exactly one record (an object, or an array of values in field order; only `family` is
// required), whitespace around it; the error is the reader's text.
Result<GMetaFamily> parse_gmeta_family(std::string_view line);

}  // namespace zelk::marketplace::google_fonts
