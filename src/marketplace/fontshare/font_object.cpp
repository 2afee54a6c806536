#include "marketplace/fontshare/font_object.h"

#include <initializer_list>

#include "marketplace/title_case.h"

namespace zelk::marketplace::fontshare {

namespace {

using nlohmann::json;

// The first of `keys` whose value is a string; a key holding another type is passed over.
const std::string* first_string(const json& object, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it != object.end() && it->is_string()) return it->get_ptr<const std::string*>();
    }
    return nullptr;
}

std::optional<std::uint32_t> non_negative_integer(const json& value) {
    if (value.is_number_unsigned()) return static_cast<std::uint32_t>(value.get<std::uint64_t>());
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint32_t>(value.get<std::int64_t>());
    return std::nullopt;
}

std::vector<std::uint32_t> weights_of(const json& list) {
    std::vector<std::uint32_t> weights;
    for (const auto& element : list) {
        std::optional<std::uint32_t> weight = non_negative_integer(element);
        if (!weight && element.is_object()) {
            auto it = element.find("weight");
            if (it != element.end()) weight = non_negative_integer(*it);
        }
        if (weight) weights.push_back(*weight);
    }
    return weights;
}

// Decided by which key is present, not by its type.
std::vector<std::uint32_t> weights_in(const json& object) {
    for (const char* key : {"styles", "weights"}) {
        auto it = object.find(key);
        if (it == object.end()) continue;
        if (it->is_array()) return weights_of(*it);
        return {400};
    }
    return {400};
}

}  // namespace

const json* page_font_list(const json& root) {
    if (root.is_object()) {
        if (auto fonts = root.find("fonts"); fonts != root.end()) return fonts->is_array() ? &*fonts : nullptr;
        auto data = root.find("data");
        return data != root.end() && data->is_array() ? &*data : nullptr;
    }
    return root.is_array() ? &root : nullptr;
}

std::optional<FontObject> read_font_object(const json& value) {
    if (!value.is_object() || value.empty()) return std::nullopt;
    const std::string* slug = first_string(value, {"slug", "id", "handle"});
    if (!slug) return std::nullopt;
    FontObject font;
    font.slug = *slug;
    const std::string* family = first_string(value, {"name", "family", "title"});
    font.family = family ? *family : title_case_words(*slug, U"-");
    const std::string* category = first_string(value, {"category", "classification", "type"});
    font.category = category ? *category : "sans-serif";
    const std::string* designer = first_string(value, {"designer", "designerName"});
    if (!designer) {
        auto designers = value.find("designers");
        if (designers != value.end() && designers->is_array() && !designers->empty() && designers->front().is_string())
            designer = designers->front().get_ptr<const std::string*>();
    }
    font.designer = designer ? *designer : "Indian Type Foundry";
    font.weights = weights_in(value);
    auto is_variable = value.find("isVariable");
    auto variable = value.find("variable");
    font.is_variable = (is_variable != value.end() && is_variable->is_boolean() && is_variable->get<bool>()) ||
                       (variable != value.end() && variable->is_boolean() && variable->get<bool>());
    return font;
}

}  // namespace zelk::marketplace::fontshare
