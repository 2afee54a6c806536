#include "commands/shape_text.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <span>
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

// Glyph ids and code points of the per-glyph path travel as whole words with a sentinel for
// "none": optionals of mixed widths there were written in pieces and read back whole, and the
// stalled loads cost more than the rest of the glyph's writing.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// nominal_glyph walks the cmap subtables each time; text repeats its characters. A character
// whose slot another one holds is simply looked up again.
class NominalGlyphs {
public:
    explicit NominalGlyphs(const index::FaceTables& face) : face_(face) {}
    // The cmap's glyph for a character, or kNone.
    std::uint32_t of(char32_t cp) {
        Slot& slot = slots_[cp % kSlots];
        if (slot.code_point != cp) {
            const auto glyph = glyph::nominal_glyph(face_, cp);
            slot = {cp, glyph ? *glyph : kNone};
        }
        return slot.glyph;
    }

private:
    static constexpr std::size_t kSlots = 2048;
    struct Slot {
        char32_t code_point = kNone;  // no character
        std::uint32_t glyph = kNone;
    };
    const index::FaceTables& face_;
    std::array<Slot, kSlots> slots_{};
};

// Where a glyph came from: the character its cluster starts at, and the cmap's glyph for it, or
// for any other character of the cluster (a base and its marks, say) when that is the glyph
// drawn. A cluster holds every character up to the next cluster's start or the run's end.
class GlyphSources {
public:
    GlyphSources(const shaping::DecodedText& text, NominalGlyphs& nominal) : text_(text), nominal_(nominal) {}

    // The run is characters [first, end) of the text; clusters are byte offsets in the run.
    void start_run(const shaping::RunRange& run, std::uint32_t run_bytes, std::span<const hb_glyph_info_t> glyphs) {
        run_ = run;
        base_ = text_.offsets[run.first];
        char_at_.assign(run_bytes, kNone);
        for (std::size_t k = run.first; k < run.end; ++k) char_at_[text_.offsets[k] - base_] = static_cast<std::uint32_t>(k);
        // Each byte's next cluster start after it, found by one sweep from the run's end.
        next_start_.assign(run_bytes, 0);
        for (const auto& g : glyphs) {
            if (g.cluster < run_bytes) next_start_[g.cluster] = 1;
        }
        std::uint32_t next = run_bytes;
        for (std::uint32_t b = run_bytes; b-- > 0;) {
            const bool starts = next_start_[b] != 0;
            next_start_[b] = next;
            if (starts) next = b;
        }
    }

    // Each kNone when the glyph has no source character or the cmap no glyph for it.
    struct Source {
        std::uint32_t code_point = kNone;
        std::uint32_t naive_gid = kNone;
    };
    Source of(std::uint32_t cluster, std::uint32_t gid) {
        if (cluster >= char_at_.size() || char_at_[cluster] == kNone) return {};
        std::size_t k = char_at_[cluster];
        const std::uint32_t end = base_ + next_start_[cluster];
        const char32_t source = text_.code_points[k];
        const std::uint32_t naive = nominal_.of(source);
        for (; k < run_.end && text_.offsets[k] < end; ++k) {
            const char32_t cp = text_.code_points[k];
            const std::uint32_t glyph = cp == source ? naive : nominal_.of(cp);
            if (glyph != kNone && glyph == gid) return {source, glyph};
        }
        return {source, naive};
    }

private:
    const shaping::DecodedText& text_;
    NominalGlyphs& nominal_;
    shaping::RunRange run_;
    std::uint32_t base_ = 0;
    std::vector<std::uint32_t> char_at_;     // per byte of the run: the character starting there
    std::vector<std::uint32_t> next_start_;  // per byte of the run: the next cluster's start
};

// Glyph objects written one after another into a caller's buffer: this runs once per glyph.
class GlyphText {
public:
    // The keys take 96 bytes, the longest numbers 84 and the comma before an object one.
    static constexpr std::size_t kMaxBytes = 192;

    explicit GlyphText(char* at) : end_(at) {}
    char* end() const { return end_; }

    void write(const hb_glyph_info_t& g, const hb_glyph_position_t& p, GlyphSources::Source source) {
        text(R"({"gid":)");
        number(g.codepoint);
        text(R"(,"cluster":)");
        number(g.cluster);
        text(R"(,"xAdvance":)");
        number(p.x_advance);
        if ((p.y_advance | p.x_offset | p.y_offset) == 0) {
            // Most glyphs only advance along the line.
            text(R"(,"yAdvance":0,"xOffset":0,"yOffset":0)");
        } else {
            text(R"(,"yAdvance":)");
            number(p.y_advance);
            text(R"(,"xOffset":)");
            number(p.x_offset);
            text(R"(,"yOffset":)");
            number(p.y_offset);
        }
        text(R"(,"sourceCodepoint":)");
        source.code_point != kNone ? number(source.code_point) : text("null");
        text(R"(,"naiveGid":)");
        source.naive_gid != kNone ? number(source.naive_gid) : text("null");
        text("}");
    }
    void comma() { *end_++ = ','; }

private:
    template <std::size_t N>
    void text(const char (&literal)[N]) {
        std::memcpy(end_, literal, N - 1);
        end_ += N - 1;
    }
    template <typename T>
    void number(T value) {
        // Most offsets and vertical advances are zero.
        if (value == 0) {
            *end_++ = '0';
            return;
        }
        end_ = fmt::format_to(end_, FMT_COMPILE("{}"), value);
    }

    char* end_;
};

// Glyphs written to the stack before one append to the reply.
constexpr std::size_t kGlyphBatch = 64;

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
    const auto decoded = shaping::decode_text(text);
    GlyphSources sources(decoded, nominal);

    std::array<char, kGlyphBatch * GlyphText::kMaxBytes> batch;
    std::string out;
    out.reserve(64 + count * kGlyphJsonBytes);
    out += R"({"runs":[)";
    bool first_run = true;
    for (const auto& run : shaping::paragraph_runs(decoded.code_points)) {
        const std::uint32_t begin = decoded.offsets[run.first];
        const auto end = static_cast<std::uint32_t>(run.end == decoded.offsets.size() ? text.size()
                                                                                     : decoded.offsets[run.end]);
        const std::string_view run_text = text.substr(begin, end - begin);
        char tag[5] = {};
        if (!first_run) out += ',';
        first_run = false;
        out += R"({"direction":)";
        out += run.direction == HB_DIRECTION_RTL ? R"("rtl")" : R"("ltr")";
        out += R"(,"script":")";
        out += script_text(run.script, tag);
        out += R"(","text":)";
        base::JsonWriter(out).string(run_text);
        out += R"(,"glyphs":[)";
        const auto glyphs = shaping::shape_run_in_place(shaper, features, run_text, run.script, run.direction);
        sources.start_run(run, end - begin, glyphs.infos);
        for (std::size_t from = 0; from < glyphs.infos.size(); from += kGlyphBatch) {
            const std::size_t to = std::min(from + kGlyphBatch, glyphs.infos.size());
            GlyphText glyph_text(batch.data());
            for (std::size_t i = from; i < to; ++i) {
                if (i != 0) glyph_text.comma();
                const auto& g = glyphs.infos[i];
                glyph_text.write(g, glyphs.positions[i], sources.of(g.cluster, g.codepoint));
                names.note(g.codepoint);
            }
            out.append(batch.data(), glyph_text.end());
        }
        out += "]}";
    }
    fmt::format_to(std::back_inserter(out), R"(],"upem":{},"gidToName":)", shaper.upem());
    names.write(out);
    out += '}';
    return out;
}

}  // namespace zelk::commands::fonts
