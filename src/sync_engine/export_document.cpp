#include "sync_engine/export_document.h"

#include <array>

#include "base/json.h"
#include "base/json_reader.h"

namespace zelk::sync_engine {
namespace {

constexpr std::array<std::string_view, 7> kDocumentKeys = {"formatVersion", "exportedAt", "collections", "tags",
                                                           "favorites",     "samples",    "machineId"};
constexpr base::RecordShape kDocumentShape{
    .name = "struct ExportDocument", .keys = kDocumentKeys, .optional_mask = 1u << 6, .min_elements = 6};

constexpr std::array<std::string_view, 6> kCollectionKeys = {"oldId",    "name",        "type",
                                                             "ruleJson", "oldParentId", "fontIds"};
constexpr base::RecordShape kCollectionShape{.name = "struct ExportCollection",
                                           .keys = kCollectionKeys,
                                           .optional_mask = (1u << 3) | (1u << 4),
                                           .min_elements = 6};

constexpr std::array<std::string_view, 3> kTagKeys = {"name", "color", "fontIds"};
constexpr base::RecordShape kTagShape{.name = "struct ExportTag", .keys = kTagKeys, .min_elements = 3};

Json pairs_json(const std::vector<TextPair>& pairs) {
    Json out = Json::array();
    for (const auto& [first, second] : pairs) out.push_back(Json::array({first, second}));
    return out;
}

Status read_optional_i64(base::JsonReader& r, std::optional<std::int64_t>& out) {
    out.reset();
    if (r.read_null()) return base::ok_status();
    std::int64_t value = 0;
    ZELK_CHECK(r.read_i64(value));
    out = value;
    return base::ok_status();
}

// Exactly two texts.
Status read_pair(base::JsonReader& r, TextPair& pair) {
    std::size_t count = 0;
    ZELK_CHECK(r.read_array(
        [&]() -> Status {
            if (count == 2) return r.fail_next("invalid length 3, expected a tuple of size 2");
            return r.read_string(count++ == 0 ? pair.first : pair.second);
        },
        "a tuple of size 2"));
    if (count < 2) return r.fail("invalid length " + std::to_string(count) + ", expected a tuple of size 2");
    return base::ok_status();
}

Status read_collection(base::JsonReader& r, ExportCollection& c) {
    return r.read_record(kCollectionShape, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_i64(c.oldId);
            case 1: return r.read_string(c.name);
            case 2: return r.read_string(c.type);
            case 3: return r.read_optional_string(c.ruleJson);
            case 4: return read_optional_i64(r, c.oldParentId);
            default: return r.read_strings(c.fontIds);
        }
    });
}

Status read_tag(base::JsonReader& r, ExportTag& t) {
    return r.read_record(kTagShape, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_string(t.name);
            case 1: return r.read_string(t.color);
            default: return r.read_strings(t.fontIds);
        }
    });
}

}  // namespace

Result<std::string> serialize_export_document(const ExportDocument& d) {
    Json collections = Json::array();
    for (const auto& c : d.collections) {
        Json rule = c.ruleJson ? Json(*c.ruleJson) : Json(nullptr);
        Json parent = c.oldParentId ? Json(*c.oldParentId) : Json(nullptr);
        collections.push_back(Json{{"oldId", c.oldId},
                                   {"name", c.name},
                                   {"type", c.type},
                                   {"ruleJson", std::move(rule)},
                                   {"oldParentId", std::move(parent)},
                                   {"fontIds", c.fontIds}});
    }
    Json tags = Json::array();
    for (const auto& t : d.tags) tags.push_back(Json{{"name", t.name}, {"color", t.color}, {"fontIds", t.fontIds}});
    Json doc = Json::object();
    doc["formatVersion"] = d.formatVersion;
    doc["exportedAt"] = d.exportedAt;
    doc["collections"] = std::move(collections);
    doc["tags"] = std::move(tags);
    doc["favorites"] = pairs_json(d.favorites);
    doc["samples"] = pairs_json(d.samples);
    if (d.machineId) doc["machineId"] = *d.machineId;
    // Texts from the catalog may hold invalid UTF-8; replacing it keeps the writer from failing.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

Result<ExportDocument> parse_export_document(std::string_view bytes) {
    base::JsonReader r(bytes);
    ExportDocument d;
    ZELK_CHECK(r.read_record(kDocumentShape, [&](std::size_t i) -> Status {
        switch (i) {
            case 0: return r.read_u32(d.formatVersion);
            case 1: return r.read_string(d.exportedAt);
            case 2: return r.read_list(d.collections, [&](ExportCollection& c) { return read_collection(r, c); });
            case 3: return r.read_list(d.tags, [&](ExportTag& t) { return read_tag(r, t); });
            case 4: return r.read_list(d.favorites, [&](TextPair& p) { return read_pair(r, p); });
            case 5: return r.read_list(d.samples, [&](TextPair& p) { return read_pair(r, p); });
            default: return r.read_optional_string(d.machineId);
        }
    }));
    ZELK_CHECK(r.finish());
    return d;
}

}  // namespace zelk::sync_engine
