/*
 * Answers three font requests: shaping a text, giving glyph outlines as SVG paths, and checking a
 * font's health. Each handler reads its arguments, resolves the font id to a source through the
 * catalog and gets the font's bytes by that source's path; an error from either step becomes the
 * reply. Health reports are also kept in a process-wide map behind a mutex, so a repeated check
 * can be answered before either step runs.
 */
#include "commands/shaping_commands.h"

#include <fmt/format.h>

#include <mutex>
#include <unordered_map>

#include "commands/font_health.h"
#include "commands/shape_text.h"
#include "font_cache/font_cache.h"
#include "shaping/glyph_path.h"
#include "shaping/shape_run.h"

namespace zelk::commands {

namespace {

// A [tag, value] pair; tags that are not four bytes long are kept here and dropped later.
struct FeatureSetting {
    std::string tag;
    std::int32_t value = 0;
};

std::vector<hb_feature_t> shaper_features(const std::vector<FeatureSetting>& settings) {
    std::vector<hb_feature_t> out;
    for (const auto& s : settings) {
        // HB_TAG below reads exactly four bytes, so "liga" passes while "lig" or an empty tag is
        // skipped without an error.
        if (s.tag.size() != 4) continue;
        // The cast wraps a negative value: -1 reaches the shaper as 4294967295.
        out.push_back(shaping::whole_run_feature(HB_TAG(s.tag[0], s.tag[1], s.tag[2], s.tag[3]),
                                                 static_cast<std::uint32_t>(s.value)));
    }
    return out;
}

// Reports live until the process ends, whatever happens to the font afterwards.
struct HealthReportCache {
    std::mutex mutex;
    std::unordered_map<std::string, fonts::HealthReport> reports;
};

HealthReportCache& health_report_cache() {
    // Built on the first call; the language makes that initialisation safe when several threads
    // arrive at once.
    static HealthReportCache cache;
    return cache;
}

std::optional<fonts::HealthReport> cached_report(const std::string& id) {
    auto& cache = health_report_cache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.reports.find(id);
    if (it == cache.reports.end()) return std::nullopt;
    // Returns a copy, so the caller can use the report after the lock is released.
    return it->second;
}

void store_report(const std::string& id, const fonts::HealthReport& report) {
    auto& cache = health_report_cache();
    std::lock_guard lock(cache.mutex);
    // A forced check replaces the earlier report under the same id; a plain insert would keep the
    // old one.
    cache.reports.insert_or_assign(id, report);
}

// A shaped run rarely holds more distinct glyphs than this; more is refused, not truncated.
constexpr std::size_t kMaxGlyphPaths = 4096;

}  // namespace

template <>
struct ValueReader<FeatureSetting> {
    // Returns the error text, or nullopt on success. Elements are checked in order, so a wrong
    // first element is reported before a missing second one: ["liga"] gives "invalid length 1",
    // and ["liga", 1, 2] fills both fields and then fails with "invalid length 3".
    static std::optional<std::string> read(const Json& v, FeatureSetting& out) {
        const char* pair = "a tuple of size 2";
        if (!v.is_array()) return fmt::format("invalid type: {}, expected {}", CommandContext::describe(v), pair);
        if (v.empty()) return fmt::format("invalid length 0, expected {}", pair);
        if (auto err = ValueReader<std::string>::read(v[0], out.tag)) return err;
        if (v.size() < 2) return fmt::format("invalid length 1, expected {}", pair);
        if (auto err = ValueReader<std::int32_t>::read(v[1], out.value)) return err;
        if (v.size() > 2) return fmt::format("invalid length {}, expected fewer elements in array", v.size());
        return std::nullopt;
    }
};

void register_shaping_commands(Dispatcher& d) {
    d.add("shape_text", [](CommandContext& c) -> Result<Json> {
        auto id = c.arg<std::string>("id");
        auto text = c.arg<std::string>("text");
        auto settings = c.opt_arg<std::vector<FeatureSetting>>("features").value_or(std::vector<FeatureSetting>{});
        ZELK_TRY(auto source, font_cache::resolve_font_source(c.db(), id));
        ZELK_TRY(auto bytes, font_cache::get_font_bytes(id, source.path));
        return fonts::shape_text(*bytes, source.face_index, text, shaper_features(settings));
    });
    d.add("glyph_paths", [](CommandContext& c) -> Result<Json> {
        auto id = c.arg<std::string>("id");
        auto gids = c.arg<std::vector<std::uint32_t>>("gids");
        // Checked before the font is looked up: 4096 ids pass, 4097 are refused.
        if (gids.size() > kMaxGlyphPaths) {
            return AppError::message(fmt::format("glyph_paths: {} glyphs asked for, at most {}", gids.size(),
                                                       kMaxGlyphPaths));
        }
        ZELK_TRY(auto source, font_cache::resolve_font_source(c.db(), id));
        ZELK_TRY(auto bytes, font_cache::get_font_bytes(id, source.path));
        shaping::ShapingFace face(*bytes, static_cast<unsigned>(source.face_index));
        Json paths = Json::array();
        // Paths follow the order of gids, repeats included, so the caller can match them by index.
        for (auto gid : gids) paths.push_back(shaping::glyph_svg_path(face, gid));
        return Json{{"upem", face.upem()}, {"paths", std::move(paths)}};
    });
    d.add("check_font_health", [](CommandContext& c) -> Result<Json> {
        auto id = c.arg<std::string>("id");
        bool force = c.opt_arg<bool>("force").value_or(false);
        if (!force) {
            // A hit needs neither the catalog nor the font's file; force skips this read, yet its
            // new report is still stored below.
            if (auto report = cached_report(id)) return fonts::health_report_json(*report);
        }
        ZELK_TRY(auto source, font_cache::resolve_font_source(c.db(), id));
        ZELK_TRY(auto bytes, font_cache::get_font_bytes(id, source.path));
        auto report = fonts::run_health_checks(*bytes);
        store_report(id, report);
        return fonts::health_report_json(report);
    });
}

}  // namespace zelk::commands
