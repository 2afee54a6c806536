/*
 * Picks one source of glyph names when the object is built and answers lookups from it afterwards.
 * The post table is tried first and the CFF font only if post gave no source; with neither, glyphs
 * inside the font's count still get a "gid" name. name() applies the chosen bound before it asks
 * the source, so a failed lookup inside the bound falls back to the number. Stored names are kept
 * as subspans of the table, whose bytes must outlive this object.
 */
#include "index/glyph_names.h"

#include "base/utf8.h"
#include "index/cff_reader.h"
#include "index/standard_glyph_names.h"

namespace zelk::index {

namespace {

constexpr std::size_t kNameLimit = 63;
constexpr std::uint32_t kPost1 = 0x00010000;
constexpr std::uint32_t kPost2 = 0x00020000;

std::optional<std::string> as_name(Bytes bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), kNameLimit));
    if (text.empty() || !base::is_valid_utf8(text)) return std::nullopt;
    return std::string(text);
}

}  // namespace

GlyphNames::GlyphNames(const FaceTables& face) {
    if (auto maxp = face.table(make_tag("maxp"))) font_count_ = read_u16(*maxp, 4).value_or(0);
    if (auto post = face.table(make_tag("post"))) read_post(*post);
    if (source_ == Source::None) {
        if (auto cff = face.table(make_tag("CFF "))) read_cff(*cff);
    }
    // With no source both bounds become the font's count, so name() answers alike for either.
    if (source_ == Source::None) source_count_ = font_count_;
}

void GlyphNames::read_post(Bytes post) {
    auto version = read_u32(post, 0);
    if (version == kPost1) {
        source_ = Source::MacStandard;
        source_count_ = MAC_GLYPH_NAMES.size();
        return;
    }
    auto count = read_u16(post, 32);
    if (version != kPost2 || !count || *count == 0) return;
    source_ = Source::PostStrings;
    source_count_ = *count;
    // The index array starts at byte 34, so 3 glyphs end it at 40; a shorter table clamps the end
    // to its size.
    std::size_t indices_end = std::min(post.size(), std::size_t{34} + std::size_t{*count} * 2);
    post_indices_ = post.subspan(34, indices_end - 34);
    // Each string takes at least its length byte, so the bytes left cap the reservation whatever
    // count claims.
    post_strings_.reserve(std::min<std::size_t>(*count, post.size() - indices_end));
    for (std::size_t at = indices_end; at < post.size();) {
        std::size_t length = post[at];
        // A string running past the table ends the list; empty strings are kept, because dropping
        // one would shift the later indices.
        if (!fits(post, at + 1, length)) break;
        post_strings_.push_back(post.subspan(at + 1, length));
        at += 1 + length;
    }
}

void GlyphNames::read_cff(Bytes cff) {
    auto font = read_cff_font(cff);
    if (!font) return;
    source_ = Source::Cff;
    source_count_ = font->glyph_count;
    // Replaces the maxp count, so both bounds agree for CFF names.
    font_count_ = font->glyph_count;
    cff_sids_ = std::move(font->charset);
    cff_strings_ = std::move(font->strings);
}

std::optional<std::string> GlyphNames::name(std::uint32_t gid, GlyphNameBound bound) const {
    auto limit = bound == GlyphNameBound::FontGlyphCount ? font_count_ : source_count_;
    if (gid >= limit) return std::nullopt;
    if (auto stored = stored_name(gid)) return stored;
    return "gid" + std::to_string(gid);
}

std::optional<std::string> GlyphNames::stored_name(std::uint32_t gid) const {
    switch (source_) {
        case Source::MacStandard:
            if (gid < MAC_GLYPH_NAMES.size()) return std::string(MAC_GLYPH_NAMES[gid]);
            return std::nullopt;
        case Source::PostStrings: {
            auto index = read_u16(post_indices_, std::size_t{gid} * 2);
            if (!index) return std::nullopt;
            return post_name(*index);
        }
        case Source::Cff:
            if (gid >= cff_sids_.size()) return std::nullopt;
            return cff_string(cff_sids_[gid]);
        case Source::None: break;
    }
    return std::nullopt;
}

std::optional<std::string> GlyphNames::post_name(std::uint16_t name_index) const {
    if (name_index < MAC_GLYPH_NAMES.size()) return std::string(MAC_GLYPH_NAMES[name_index]);
    // Indices after the standard names count into the stored strings: with 258 standard names, 260
    // gives k = 2. The check above keeps the subtraction from wrapping.
    std::size_t k = name_index - MAC_GLYPH_NAMES.size();
    if (k >= post_strings_.size()) return std::nullopt;
    return as_name(post_strings_[k]);
}

std::optional<std::string> GlyphNames::cff_string(std::uint32_t sid) const {
    if (sid < CFF_STANDARD_STRINGS.size()) return std::string(CFF_STANDARD_STRINGS[sid]);
    std::size_t k = sid - CFF_STANDARD_STRINGS.size();
    if (k >= cff_strings_.size()) return std::nullopt;
    return as_name(cff_strings_[k]);
}

}  // namespace zelk::index
