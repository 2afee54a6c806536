#include "commands/shape_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json_writer.h"
#include "glyph/nominal_glyph.h"
#include "index/glyph_names.h"
#include "index/sfnt.h"
#include "shaping/paragraph.h"
#include "shaping/shape_run.h"
#include "shaping/utf8_chars.h"

namespace zelk::commands::fonts {

namespace {

// Room for one glyph object as written below, so the reply is allocated about once.
constexpr std::size_t kGlyphJsonBytes = 128;

std::size_t character_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string_view script_text(hb_script_t script, char (&tag)[5]) {
    hb_tag_to_string(hb_script_to_iso15924_tag(script), tag);
    return {tag, 4};
}

// Glyph names in the order their glyphs first appear; a glyph without a name is asked once.
class NamesSeen {
public:
    explicit NamesSeen(const index::FaceTables& face) : names_(face) {}
    void note(std::uint32_t gid) {
        if (gid >= asked_.size()) asked_.resize(gid + 1);
        if (asked_[gid]) return;
        asked_[gid] = true;
        if (auto name = names_.name(gid, index::GlyphNameBound::FontGlyphCount)) found_.emplace_back(gid, std::move(*name));
    }
    void write(std::string& out) const {
        base::JsonWriter w(out);
        w.begin_object();
        for (const auto& [gid, name] : found_) w.key(fmt::format("{}", gid)).string(name);
        w.end_object();
    }

private:
    index::GlyphNames names_;
    std::vector<bool> asked_ = std::vector<bool>(65'536);  // every 16-bit glyph id
    std::vector<std::pair<std::uint32_t, std::string>> found_;
};

// nominal_glyph walks the cmap subtables each time; text repeats its characters.
class NominalGlyphs {
public:
    explicit NominalGlyphs(const index::FaceTables& face) : face_(face) {}
    std::optional<std::uint16_t> of(char32_t cp) {
        auto [it, added] = known_.try_emplace(cp);
        if (added) it->second = glyph::nominal_glyph(face_, cp);
        return it->second;
    }

private:
    const index::FaceTables& face_;
    std::unordered_map<char32_t, std::optional<std::uint16_t>> known_;
};

// Where a glyph came from: the character its cluster starts at, and the cmap's glyph for it, or
// for any other character of the cluster (a base and its marks, say) when that is the glyph
// drawn. A cluster holds every character up to the next cluster's start.
class GlyphSources {
public:
    GlyphSources(const std::vector<shaping::CharAt>& chars, const std::vector<shaping::ShapedGlyphPosition>& glyphs,
                 NominalGlyphs& nominal)
        : chars_(chars), nominal_(nominal) {
        starts_.reserve(glyphs.size());
        for (const auto& g : glyphs) starts_.push_back(g.cluster);
        std::sort(starts_.begin(), starts_.end());
        starts_.erase(std::unique(starts_.begin(), starts_.end()), starts_.end());
    }

    std::pair<std::optional<char32_t>, std::optional<std::uint16_t>> of(const shaping::ShapedGlyphPosition& g) {
        auto next = std::upper_bound(starts_.begin(), starts_.end(), g.cluster);
        const std::uint32_t end = next == starts_.end() ? std::numeric_limits<std::uint32_t>::max() : *next;
        auto c = std::lower_bound(chars_.begin(), chars_.end(), g.cluster,
                                  [](const shaping::CharAt& ch, std::uint32_t offset) { return ch.offset < offset; });
        if (c == chars_.end() || c->offset != g.cluster) return {};
        const char32_t source = c->code_point;
        std::optional<std::uint16_t> naive = nominal_.of(source);
        for (; c != chars_.end() && c->offset < end; ++c) {
            auto glyph = c->code_point == source ? naive : nominal_.of(c->code_point);
            if (glyph && *glyph == g.glyph_id) return {source, glyph};
        }
        return {source, naive};
    }

private:
    const std::vector<shaping::CharAt>& chars_;
    NominalGlyphs& nominal_;
    std::vector<std::uint32_t> starts_;  // the run's distinct clusters, ascending
};

// One glyph object built in place: this runs once per glyph of the reply.
class GlyphText {
public:
    void write(const shaping::ShapedGlyphPosition& g, std::optional<char32_t> source,
               std::optional<std::uint16_t> naive, std::string& out) {
        end_ = buf_;
        text(R"({"gid":)");
        number(g.glyph_id);
        text(R"(,"cluster":)");
        number(g.cluster);
        text(R"(,"xAdvance":)");
        number(g.x_advance);
        text(R"(,"yAdvance":)");
        number(g.y_advance);
        text(R"(,"xOffset":)");
        number(g.x_offset);
        text(R"(,"yOffset":)");
        number(g.y_offset);
        text(R"(,"sourceCodepoint":)");
        source ? number(static_cast<std::uint32_t>(*source)) : text("null");
        text(R"(,"naiveGid":)");
        naive ? number(*naive) : text("null");
        text("}");
        out.append(buf_, end_);
    }

private:
    template <std::size_t N>
    void text(const char (&literal)[N]) {
        std::memcpy(end_, literal, N - 1);
        end_ += N - 1;
    }
    template <typename T>
    void number(T value) {
        end_ = std::to_chars(end_, buf_ + sizeof buf_, value).ptr;
    }

    // The keys take 96 bytes and the longest numbers 79.
    char buf_[192];
    char* end_ = buf_;
};

}  // namespace

Result<std::string> shape_text(std::span<const std::uint8_t> file, std::uint64_t face_index, std::string_view text,
                               std::span<const hb_feature_t> features) {
    const std::size_t count = character_count(text);
    if (count > kMaxShapeCharacters) {
        return AppError::message(fmt::format("text is too long to shape: {} characters, the limit is {}", count,
                                             kMaxShapeCharacters));
    }
    if (text.empty()) return std::string(R"({"runs":[],"upem":0,"gidToName":{}})");
    // The shaper accepts any bytes as a face, so the shared reader decides whether there is one.
    auto face = index::open_face(file, face_index);
    if (!face) return AppError::font_parse("harfbuzz could not parse this font");
    shaping::ShapingFace shaper(file, static_cast<unsigned>(face_index));
    NamesSeen names(*face);
    NominalGlyphs nominal(*face);
    GlyphText glyph_text;

    std::string out;
    out.reserve(64 + count * kGlyphJsonBytes);
    out += R"({"runs":[)";
    bool first_run = true;
    for (const auto& run : shaping::shape_paragraph(text)) {
        const auto chars = shaping::utf8_chars(run.text);
        char tag[5] = {};
        if (!first_run) out += ',';
        first_run = false;
        out += R"({"direction":)";
        out += run.direction == HB_DIRECTION_RTL ? R"("rtl")" : R"("ltr")";
        out += R"(,"script":")";
        out += script_text(run.script, tag);
        out += R"(","text":)";
        base::JsonWriter(out).string(run.text);
        out += R"(,"glyphs":[)";
        const auto glyphs = shaping::shape_run(shaper, features, run.text, run.script, run.direction);
        GlyphSources sources(chars, glyphs, nominal);
        bool first_glyph = true;
        for (const auto& g : glyphs) {
            if (!first_glyph) out += ',';
            first_glyph = false;
            const auto [source, naive] = sources.of(g);
            glyph_text.write(g, source, naive, out);
            names.note(g.glyph_id);
        }
        out += "]}";
    }
    fmt::format_to(std::back_inserter(out), R"(],"upem":{},"gidToName":)", shaper.upem());
    names.write(out);
    out += '}';
    return out;
}

}  // namespace zelk::commands::fonts
