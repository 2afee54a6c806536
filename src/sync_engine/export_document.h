#pragma once
// The user-data document: collections, tags, favourites and sample texts, fonts named by id.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace zelk::sync_engine {

inline constexpr std::uint32_t EXPORT_FORMAT_VERSION = 1;

struct ExportCollection {
    std::int64_t oldId = 0;
    std::string name;
    std::string type;
    std::optional<std::string> ruleJson;
    std::optional<std::int64_t> oldParentId;
    std::vector<std::string> fontIds;
    bool operator==(const ExportCollection&) const = default;
};

struct ExportTag {
    std::string name;
    std::string color;
    std::vector<std::string> fontIds;
    bool operator==(const ExportTag&) const = default;
};

using TextPair = std::pair<std::string, std::string>;

struct ExportDocument {
    std::uint32_t formatVersion = EXPORT_FORMAT_VERSION;
    std::string exportedAt;
    std::vector<ExportCollection> collections;
    std::vector<ExportTag> tags;
    std::vector<TextPair> favorites;  // font id, time it became a favourite
    std::vector<TextPair> samples;    // font id, sample text
    std::optional<std::string> machineId;
    bool operator==(const ExportDocument&) const = default;
};

// Two-space indented JSON, no line break at the end.
Result<std::string> serialize_export_document(const ExportDocument& document);

// The whole content of a document file; does not judge formatVersion.
Result<ExportDocument> parse_export_document(std::string_view bytes);

}  // namespace zelk::sync_engine
