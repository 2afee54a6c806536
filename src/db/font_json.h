#pragma once
// JSON forms of the font record: the sub-records as stored in their catalog columns, and the
// whole record as the front end receives it (camelCase keys in field order).
//
// Writing is compact, keys in fixed order, 32-bit floats in shortest round-trip form (null
// when not finite). Reading is strict: the whole text must be one value (whitespace aside),
// required keys must be present, no key may repeat, unknown keys are skipped, types must match.
// An unreadable text is AppError::serialization with the reason.
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/file_presence.h"
#include "base/json.h"
#include "base/json_writer.h"
#include "db/font_record.h"

namespace zelk::db {

Json to_json(const VariationAxis& axis);
Json to_json(const NamedInstance& instance);
Json to_json(const FeatureInfo& feature);
Json to_json(const OpenTypeFeatures& features);
Json to_json(const OutlineMetrics& metrics);
Json to_json(const std::vector<VariationAxis>& axes);
Json to_json(const std::vector<NamedInstance>& instances);

// Column texts. Never fail: text that is not valid UTF-8 is written with U+FFFD in its place.
std::string encode_axes(const std::vector<VariationAxis>& axes);
std::string encode_instances(const std::vector<NamedInstance>& instances);
std::string encode_features(const OpenTypeFeatures& features);
std::string encode_outline_metrics(const OutlineMetrics& metrics);

Result<VariationAxis> decode_axis(std::string_view text);
Result<NamedInstance> decode_instance(std::string_view text);
Result<FeatureInfo> decode_feature_info(std::string_view text);
Result<OpenTypeFeatures> decode_features(std::string_view text);
Result<OutlineMetrics> decode_outline_metrics(std::string_view text);
Result<std::vector<VariationAxis>> decode_axes(std::string_view text);
Result<std::vector<NamedInstance>> decode_instances(std::string_view text);

// The front-end object: 38 keys in field order; empty optional texts as "", panose as ten
// numbers, unicodeBlocks as byte numbers. The text forms are what dump() of the Json forms
// gives, written directly (a list of 50,000 records is several times faster this way).
// Given `files`, a record whose file is gone ends with "fileMissing": true; the answers the
// front end receives pass one, shared by all records of the answer.
std::string font_json_text(const FontRecord& font, base::FilePresence* files = nullptr);
std::string fonts_json_text(const std::vector<FontRecord>& fonts, base::FilePresence* files = nullptr);
void append_font_json(std::string& out, const FontRecord& font, base::FilePresence* files = nullptr);
// Closes a record's object, marking it when its file is gone.
void end_font_object(base::JsonWriter& w, std::string_view path, base::FilePresence* files);
Json font_to_json(const FontRecord& font);
Json fonts_to_json(const std::vector<FontRecord>& fonts);

}  // namespace zelk::db
