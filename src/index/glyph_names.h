#pragma once
// Glyph names of a face from its post table (versions 1.0 and 2.0) or its CFF charset.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "index/sfnt.h"

namespace zelk::index {

// Which glyph count decides that a glyph has no name at all: the font's (maxp, or the CFF
// count when names come from CFF) or the count of the name source itself.
enum class GlyphNameBound { FontGlyphCount, SourceGlyphCount };

class GlyphNames {
public:
    explicit GlyphNames(const FaceTables& face);
    // nullopt beyond the bound; "gid" + N for a glyph inside it whose name can't be read.
    // Names are cut to 63 bytes.
    std::optional<std::string> name(std::uint32_t gid, GlyphNameBound bound) const;

private:
    enum class Source { None, MacStandard, PostStrings, Cff };
    std::optional<std::string> stored_name(std::uint32_t gid) const;
    std::optional<std::string> post_name(std::uint16_t name_index) const;
    std::optional<std::string> cff_string(std::uint32_t sid) const;
    void read_post(Bytes post);
    void read_cff(Bytes cff);

    Source source_ = Source::None;
    std::uint32_t font_count_ = 0;
    std::uint32_t source_count_ = 0;
    Bytes post_indices_;                   // post 2.0: one 16-bit name index per glyph
    std::vector<Bytes> post_strings_;      // post 2.0: the stored strings in order
    std::vector<std::uint16_t> cff_sids_;  // CFF: the string id of each glyph
    std::vector<Bytes> cff_strings_;       // CFF: the font's string index
};

}  // namespace zelk::index
