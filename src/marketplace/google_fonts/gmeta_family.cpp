#include "marketplace/google_fonts/gmeta_family.h"

#include <array>

#include "base/json_reader.h"

namespace zelk::marketplace::google_fonts {

namespace {

constexpr std::array<std::string_view, 5> kKeys = {"family", "category", "subsets", "weights", "styles"};
constexpr base::RecordShape kShape{
    .name = "struct GMetaFamily", .keys = kKeys, .optional_mask = 0b11110, .min_elements = 1};

}  // namespace

Result<GMetaFamily> parse_gmeta_family(std::string_view line) {
    base::JsonReader r(line);
    GMetaFamily out;
    ZELK_CHECK(r.read_record(kShape, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_string(out.family);
            case 1: return r.read_optional_string(out.category);
            case 2: return r.read_strings(out.subsets);
            case 3: return r.read_i64s(out.weights);
            default: return r.read_i64s(out.styles);
        }
    }));
    ZELK_CHECK(r.finish());
    return out;
}

}  // namespace zelk::marketplace::google_fonts
