#include "index/sfnt.h"

#include <fmt/format.h>

#include "index/face_errors.h"

namespace zelk::index {

namespace {

constexpr std::uint32_t kTrueType = 0x00010000;
constexpr std::uint32_t kOtto = make_tag("OTTO");
constexpr std::uint32_t kTrue = make_tag("true");
constexpr std::uint32_t kTtcf = make_tag("ttcf");
constexpr std::string_view kWholeFile = "the file";

Result<FaceTables> read_directory(Bytes file, std::size_t at, std::string_view what) {
    auto version = read_u32(file, at);
    if (!version) return AppError::font_parse(fmt::format("{} is shorter than a table directory", what));
    if (*version != kTrueType && *version != kOtto && *version != kTrue) {
        return AppError::font_parse(fmt::format("{} is not a TrueType or OpenType font (unknown signature {})",
                                                what, tag_text(*version)));
    }
    auto count = read_u16(file, at + 4);
    if (!count || !fits(file, at + 12, std::size_t{*count} * 16)) {
        return AppError::font_parse(fmt::format("{} has a truncated table directory", what));
    }
    FaceTables face;
    face.tables.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t rec = at + 12 + i * 16;
        auto tag = *read_u32(file, rec);
        auto offset = *read_u32(file, rec + 8);
        auto length = *read_u32(file, rec + 12);
        if (!fits(file, offset, length)) {
            std::string where = what == kWholeFile ? "" : fmt::format("{}: ", what);
            return AppError::font_parse(
                fmt::format("{}table '{}' lies outside the file (offset {}, length {}, file size {})", where,
                            tag_text(tag), offset, length, file.size()));
        }
        face.tables.push_back({tag, file.subspan(offset, length)});
    }
    return face;
}

bool known_version(std::uint32_t v) { return v == kTrueType || v == kOtto || v == kTrue; }

Result<FaceTables> read_face_directory(Bytes file, std::size_t at) {
    auto version = read_u32(file, at);
    if (!version) return out_of_bounds();
    if (!known_version(*version)) return invalid_sfnt_version(*version);
    auto count = read_u16(file, at + 4);
    if (!count || !fits(file, at + 12, std::size_t{*count} * 16)) return out_of_bounds();
    FaceTables face;
    face.tables.reserve(*count);
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t rec = at + 12 + i * 16;
        auto offset = *read_u32(file, rec + 8);
        auto length = *read_u32(file, rec + 12);
        if (!fits(file, offset, length)) return out_of_bounds();
        face.tables.push_back({*read_u32(file, rec), file.subspan(offset, length)});
    }
    return face;
}

}  // namespace

Result<FaceTables> open_face(Bytes file, std::uint64_t face_index) {
    auto signature = read_u32(file, 0);
    if (!signature) return out_of_bounds();
    if (*signature != kTtcf) {
        if (!known_version(*signature)) return invalid_sfnt_version(*signature);
        if (face_index != 0) return invalid_face_index(face_index);
        return read_face_directory(file, 0);
    }
    auto version = read_u32(file, 4);
    auto count = read_u32(file, 8);
    if (!version || !count) return out_of_bounds();
    if (*version != 0x00010000 && *version != 0x00020000) return invalid_ttc_tag(*signature);
    if (face_index >= *count) return invalid_face_index(face_index);
    auto offset = read_u32(file, 12 + 4 * static_cast<std::size_t>(face_index));
    if (!offset) return out_of_bounds();
    return read_face_directory(file, *offset);
}

std::optional<Bytes> FaceTables::table(std::uint32_t tag) const {
    for (const auto& t : tables) {
        if (t.tag == tag) return t.data;
    }
    return std::nullopt;
}

bool is_collection(Bytes file) { return read_u32(file, 0) == kTtcf; }

Result<std::vector<FaceTables>> open_faces(Bytes file) {
    std::vector<FaceTables> faces;
    if (!is_collection(file)) {
        ZELK_TRY(auto face, read_directory(file, 0, kWholeFile));
        faces.push_back(std::move(face));
        return faces;
    }
    auto count = read_u32(file, 8);
    if (!count || !fits(file, 12, std::size_t{*count} * 4)) {
        return AppError::font_parse("the font collection header is truncated");
    }
    if (*count == 0) return AppError::font_parse("the font collection holds no faces");
    faces.reserve(*count);
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto offset = *read_u32(file, 12 + std::size_t{i} * 4);
        ZELK_TRY(auto face, read_directory(file, offset, fmt::format("face {} of the collection", i)));
        faces.push_back(std::move(face));
    }
    return faces;
}

std::string tag_text(std::uint32_t tag) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        auto b = static_cast<std::uint8_t>(tag >> shift);
        if (b >= 0x20 && b <= 0x7E) {
            out += static_cast<char>(b);
        } else {
            out += fmt::format("{{0x{:02X}}}", b);
        }
    }
    return out;
}

}  // namespace zelk::index
