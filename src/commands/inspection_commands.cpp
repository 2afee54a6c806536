#include "commands/inspection_commands.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "db/db.h"
#include "db/font_store.h"
#include "db/queries.h"
#include "font_cache/font_cache.h"
#include "index/cmap_table.h"
#include "index/cpal_table.h"
#include "index/glyph_names.h"
#include "index/sfnt.h"
#include "index/unicode_blocks.h"

namespace zelk::commands {
namespace fonts {
namespace {

constexpr std::int64_t kCoveringBlockRows = 5000;
constexpr std::uint32_t kUnmapped = std::numeric_limits<std::uint32_t>::max();

template <typename Read>
Result<Json> with_face_bytes(db::Db& db, const std::string& id, Read&& read) {
    ZELK_TRY(auto source, font_cache::resolve_font_source(db, id));
    ZELK_TRY(auto bytes, font_cache::get_font_bytes(id, source.path));
    // A face index is taken by its low 32 bits, as the reader counts faces.
    return read(*bytes, source.face_index & 0xFFFFFFFFu);
}

}  // namespace

Result<Json> glyph_table(std::span<const std::uint8_t> file, std::uint64_t face_index) {
    ZELK_TRY(auto face, index::open_face(file, face_index));
    std::uint32_t count = 0;
    if (auto maxp = face.table(index::make_tag("maxp"))) count = index::read_u16(*maxp, 4).value_or(0);

    std::vector<std::uint32_t> code_point(count, kUnmapped);
    if (auto map = index::glyph_table_char_map(face)) {
        index::for_each_mapping(*map, [&](std::uint32_t c, std::uint32_t gid) {
            if (gid < count) code_point[gid] = c;
        });
    }
    index::GlyphNames names(face);
    Json out = Json::array();
    out.get_ref<Json::array_t&>().reserve(count);
    for (std::uint32_t gid = 0; gid < count; ++gid) {
        Json entry = Json::object();
        entry["gid"] = gid;
        if (auto name = names.name(gid, index::GlyphNameBound::SourceGlyphCount)) entry["name"] = std::move(*name);
        if (code_point[gid] != kUnmapped) entry["codepoint"] = code_point[gid];
        out.push_back(std::move(entry));
    }
    return out;
}

Result<Json> char_map_ranges(std::span<const std::uint8_t> file, std::uint64_t face_index) {
    ZELK_TRY(auto face, index::open_face(file, face_index));
    std::vector<std::uint32_t> mapped;
    if (auto map = index::glyph_table_char_map(face)) {
        index::for_each_mapping(*map, [&](std::uint32_t c, std::uint32_t gid) {
            if (gid != 0) mapped.push_back(c);
        });
    }
    std::sort(mapped.begin(), mapped.end());
    Json out = Json::array();
    for (std::size_t i = 0; i < mapped.size();) {
        std::size_t j = i;
        while (j + 1 < mapped.size() && mapped[j + 1] <= mapped[j] + 1) ++j;
        out.push_back({mapped[i], mapped[j]});
        i = j + 1;
    }
    return out;
}

Result<Json> color_palettes(std::span<const std::uint8_t> file, std::uint64_t face_index) {
    ZELK_TRY(auto face, index::open_face(file, face_index));
    ZELK_TRY(auto palettes, index::read_palettes(face));
    Json out = Json::array();
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        Json colors = Json::array();
        for (const auto& c : palettes[i].colors) colors.push_back({c[0], c[1], c[2]});
        out.push_back({{"index", i}, {"type", palettes[i].type}, {"colors", std::move(colors)}});
    }
    return out;
}

Result<Json> font_glyph_table(db::Db& db, const std::string& id) { return with_face_bytes(db, id, glyph_table); }

Result<Json> font_char_map(db::Db& db, const std::string& id) {
    return with_face_bytes(db, id, char_map_ranges);
}

Result<Json> list_color_palettes(db::Db& db, const std::string& id) {
    return with_face_bytes(db, id, color_palettes);
}

Json list_unicode_blocks() {
    Json out = Json::array();
    for (const auto& block : index::CURATED_BLOCKS) {
        out.push_back({{"index", block.bit}, {"name", block.name}, {"start", block.first}, {"end", block.last}});
    }
    return out;
}

Result<Json> font_unicode_coverage(db::Db& db, const std::string& id) {
    auto conn = db.conn();
    ZELK_TRY(auto font, db::get_font_by_id(*conn, id));
    Json out = Json::array();
    for (const auto& block : index::CURATED_BLOCKS) {
        if (index::bit_set(font.unicode_blocks, block.bit)) out.push_back(block.name);
    }
    return out;
}

Result<Json> fonts_covering_block(db::Db& db, std::uint16_t block_index) {
    db::FontFilter filter;
    filter.limit = kCoveringBlockRows;
    auto rows = [&] {
        auto conn = db.conn();
        return db::query_fonts(*conn, filter);
    }();
    if (!rows.ok()) return rows.take_error();
    Json out = Json::array();
    for (const auto& font : rows.value()) {
        if (index::bit_set(font.unicode_blocks, block_index)) {
            out.push_back({{"fontId", font.id}, {"familyName", font.family_name}});
        }
    }
    return out;
}

}  // namespace fonts

void register_inspection_commands(Dispatcher& d) {
    d.add("font_glyph_table", [](CommandContext& c) { return fonts::font_glyph_table(c.db(), c.arg<std::string>("id")); });
    d.add("list_color_palettes",
          [](CommandContext& c) { return fonts::list_color_palettes(c.db(), c.arg<std::string>("id")); });
    d.add("font_char_map", [](CommandContext& c) { return fonts::font_char_map(c.db(), c.arg<std::string>("id")); });
    d.add("list_unicode_blocks", [](CommandContext&) -> Result<Json> { return fonts::list_unicode_blocks(); });
    d.add("font_unicode_coverage",
          [](CommandContext& c) { return fonts::font_unicode_coverage(c.db(), c.arg<std::string>("id")); });
    d.add("fonts_covering_block", [](CommandContext& c) {
        return fonts::fonts_covering_block(c.db(), c.arg<std::uint16_t>("blockIndex"));
    });
}

}  // namespace zelk::commands
