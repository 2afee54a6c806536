#pragma once
// Unhinted glyph outlines through FreeType, walked into a MetricsPen.
#include <cstdint>
#include <optional>

#include "index/byte_reader.h"
#include "index/metrics_pen.h"

struct FT_Outline_;

namespace zelk::index {

// One FreeType library instance; FreeType wants one per thread, so one per parsed file.
class OutlineLibrary {
public:
    OutlineLibrary();
    ~OutlineLibrary();
    OutlineLibrary(const OutlineLibrary&) = delete;
    OutlineLibrary& operator=(const OutlineLibrary&) = delete;
    void* handle() const { return library_; }

private:
    void* library_ = nullptr;
};

// One face over bytes the caller keeps alive, opened in a library that outlives it.
class OutlineSource {
public:
    // An unopenable face gives a source whose draws all fail.
    OutlineSource(const OutlineLibrary& library, Bytes file, std::uint32_t face_index);
    ~OutlineSource();
    OutlineSource(const OutlineSource&) = delete;
    OutlineSource& operator=(const OutlineSource&) = delete;

    bool ok() const { return face_ != nullptr; }
    // The glyph drawn at 1000 pixels per em from unscaled outlines; nullopt when it cannot be
    // loaded or is not an outline.
    std::optional<MetricsPen> draw(std::uint32_t glyph_id, float units_per_em) const;
    // The glyph's unscaled, unhinted outline in font units, valid until the next load; nullptr
    // when it cannot be loaded or is not an outline. Walk it with index/outline_walk.h.
    const FT_Outline_* load(std::uint32_t glyph_id) const;
    // The glyph's advance width in font units; nullopt when it cannot be loaded.
    std::optional<float> advance_width(std::uint32_t glyph_id) const;

private:
    void* face_ = nullptr;
};

}  // namespace zelk::index
