/*
 * Turns axis settings given as tag and value into one normalised coordinate per axis of a variable
 * font. Axis ranges come from fvar and the optional correction curves from avar. Each setting runs
 * through to_fixed, normalize and, if there are maps, apply_map. The work is done in 16.16 and
 * rounded to F2Dot14 only at the end.
 */
#include "glyph/variation_coords.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace zelk::glyph {
namespace {

using index::Bytes;
using index::read_u16;
using index::read_u32;

struct Axis {
    std::uint32_t tag = 0;
    std::int64_t min = 0, def = 0, max = 0;  // 16.16
};

// All or nothing: one record outside the table discards the axes already read, so the coordinates
// never cover just part of them.
std::vector<Axis> fvar_axes(const index::FaceTables& face) {
    std::vector<Axis> axes;
    auto t = face.table(index::make_tag("fvar"));
    if (!t) return axes;
    auto at = read_u16(*t, 4), count = read_u16(*t, 8), size = read_u16(*t, 10);
    // The fields read below take 20 bytes. Longer records are accepted, since the stride uses the
    // size the table states.
    if (!at || !count || !size || *size < 20) return axes;
    for (std::size_t i = 0; i < *count; ++i) {
        std::size_t rec = *at + std::size_t{*size} * i;
        if (!index::fits(*t, rec, 20)) return {};
        // The cast to a signed type matters for negative limits: 0xFFFF0000 is -1.0. The fits
        // check above is what makes dereferencing the reads valid.
        auto fixed = [&](std::size_t off) { return std::int64_t{static_cast<std::int32_t>(*read_u32(*t, rec + off))}; };
        axes.push_back({*read_u32(*t, rec), fixed(4), fixed(8), fixed(12)});
    }
    return axes;
}

// Short names are padded with spaces and anything after the fourth character is ignored.
std::uint32_t tag_of(const std::string& text) {
    std::uint32_t tag = 0;
    for (std::size_t i = 0; i < 4; ++i) tag = (tag << 8) | (i < text.size() ? std::uint8_t(text[i]) : std::uint8_t(' '));
    return tag;
}

// A NaN becomes 0, which normalize then pulls into the axis range. Clamping before the cast keeps
// infinite and huge values defined.
std::int64_t to_fixed(float value) {
    if (std::isnan(value)) return 0;
    double v = std::trunc(static_cast<double>(value) * 65536.0 + 0.5);
    return static_cast<std::int64_t>(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

// 16.16 in, 16.16 out: default 0, minimum -1, maximum +1, linear between.
std::int64_t normalize(const Axis& a, std::int64_t v) {
    // std::clamp needs ordered limits, so an axis with disordered ones stays at its default.
    if (a.min > a.def || a.def > a.max) return 0;
    v = std::clamp(v, a.min, a.max);
    if (v == a.def) return 0;
    // Each side of the default has its own span. On an axis of 100, 400 and 900, 650 gives 250 /
    // 500 = 0.5 and 250 gives -150 / 300 = -0.5. The span cannot be zero, since a value equal to
    // the default has already returned.
    double span = v < a.def ? double(a.def - a.min) : double(a.max - a.def);
    return std::llround(double(v - a.def) * 65536.0 / span);
}

// The avar segment maps, one per axis, as (from, to) pairs in 16.16; empty when unusable.
std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> avar_maps(const index::FaceTables& face,
                                                                          std::size_t axis_count) {
    std::vector<std::vector<std::pair<std::int64_t, std::int64_t>>> maps;
    auto t = face.table(index::make_tag("avar"));
    if (!t) return maps;
    auto count = read_u16(*t, 6);
    // Maps are matched to axes by position, so a different count makes them unusable and
    // coordinates pass unmapped.
    if (!count || *count != axis_count) return maps;
    std::size_t at = 8;
    for (std::size_t i = 0; i < axis_count; ++i) {
        auto pairs = read_u16(*t, at);
        if (!pairs || !index::fits(*t, at + 2, std::size_t{*pairs} * 4)) return {};
        std::vector<std::pair<std::int64_t, std::int64_t>> map;
        for (std::size_t p = 0; p < *pairs; ++p) {
            // F2Dot14 times 4 is 16.16, the unit normalize returns.
            auto f2 = [&](std::size_t off) { return std::int64_t{static_cast<std::int16_t>(*read_u16(*t, off))} * 4; };
            map.emplace_back(f2(at + 2 + 4 * p), f2(at + 4 + 4 * p));
        }
        maps.push_back(std::move(map));
        // Maps vary in length, so each one's start is known only after the previous one has been
        // read.
        at += 2 + std::size_t{*pairs} * 4;
    }
    return maps;
}

// Linear between neighbouring pairs, held at the end values outside them. Between (32768, 16384)
// and (65536, 65536), 49152 becomes 16384 + 16384 * 49152 / 32768 = 40960.
std::int64_t apply_map(const std::vector<std::pair<std::int64_t, std::int64_t>>& map, std::int64_t v) {
    if (map.empty()) return v;
    if (v <= map.front().first) return map.front().second;
    for (std::size_t i = 1; i < map.size(); ++i) {
        auto [from, to] = map[i];
        if (v > from) continue;
        auto [prev_from, prev_to] = map[i - 1];
        if (from == prev_from) return to;
        return prev_to + std::llround(double(v - prev_from) * double(to - prev_to) / double(from - prev_from));
    }
    return map.back().second;
}

}  // namespace

std::vector<std::int16_t> normalized_coords(const index::FaceTables& face,
                                            const std::vector<VariationSetting>& settings) {
    auto axes = fvar_axes(face);
    auto maps = avar_maps(face, axes.size());
    // Axes no setting names stay at their default, unmapped.
    std::vector<std::int64_t> values(axes.size(), 0);
    for (const auto& [text, value] : settings) {
        auto tag = tag_of(text);
        for (std::size_t i = 0; i < axes.size(); ++i) {
            if (axes[i].tag != tag) continue;
            values[i] = normalize(axes[i], to_fixed(value));
            // The maps are either absent or one per axis, so the index is valid.
            if (!maps.empty()) values[i] = apply_map(maps[i], values[i]);
        }
    }
    std::vector<std::int16_t> coords;
    for (auto v : values) {
        // A map's target can lie beyond one, since F2Dot14 reaches almost 2, so the range is
        // enforced again.
        v = std::clamp<std::int64_t>(v, -65536, 65536);
        // Adding 2 before the shift rounds to nearest: 6 gives 2 instead of 1, and 65536 gives
        // 16384.
        coords.push_back(static_cast<std::int16_t>((v + 2) >> 2));
    }
    return coords;
}

}  // namespace zelk::glyph
