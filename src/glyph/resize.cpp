/*
 * Resamples a bitmap glyph in two passes, first along the rows and then down the columns. For each
 * axis taps works out which source pixels feed each destination pixel and with what weight, using
 * the cubic in mitchell. resize_mitchell applies these weights to each channel, keeps the result
 * of the first pass in floats and rounds only after the second.
 */
#include "glyph/resize.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zelk::glyph {
namespace {

// Reaches 8/9 at 0, 1/18 at 1 and 0 from 2 on, and dips below zero between 1 and 2. Those negative
// lobes sharpen edges but can push results outside 0..255.
double mitchell(double x) {
    constexpr double B = 1.0 / 3.0, C = 1.0 / 3.0;
    x = std::abs(x);
    if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
    if (x < 2) return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
    return 0;
}

struct Tap {
    std::uint32_t first = 0;
    std::vector<double> weights;  // for sources first, first + 1, ... (clamped to the edge)
};

// When shrinking, the kernel widens with the ratio so that no source pixel is skipped; when
// enlarging it keeps its radius of 2. At ratio 2, pixel 0 is centred on source 0.5 with radius 4
// and so takes sources -3 to 4. `src` must not be zero, or `src - 1` wraps.
std::vector<Tap> taps(std::uint32_t src, std::uint32_t dst, double ratio) {
    const double scale = std::max(1.0, ratio), radius = 2 * scale;
    std::vector<Tap> out(dst);
    for (std::uint32_t d = 0; d < dst; ++d) {
        double centre = (d + 0.5) * ratio - 0.5;
        auto lo = static_cast<std::int64_t>(std::ceil(centre - radius));
        auto hi = static_cast<std::int64_t>(std::floor(centre + radius));
        Tap& t = out[d];
        double sum = 0;
        std::vector<double> w;
        for (auto s = lo; s <= hi; ++s) {
            w.push_back(mitchell((double(s) - centre) / scale));
            sum += w.back();
        }
        // Edge pixels repeat beyond the border: fold the outside weights onto them.
        t.first = static_cast<std::uint32_t>(std::clamp<std::int64_t>(lo, 0, src - 1));
        // In the same example sources -3 to 0 all land on pixel 0, leaving five weights for pixels
        // 0 to 4 if the source is that wide.
        auto last = static_cast<std::uint32_t>(std::clamp<std::int64_t>(hi, 0, src - 1));
        t.weights.assign(last - t.first + 1, 0.0);
        for (auto s = lo; s <= hi; ++s) {
            auto at = static_cast<std::uint32_t>(std::clamp<std::int64_t>(s, 0, src - 1));
            // Dividing by the sum makes the weights add up to 1, so an area of one flat value
            // keeps that value.
            t.weights[at - t.first] += sum != 0 ? w[static_cast<std::size_t>(s - lo)] / sum : 0;
        }
    }
    return out;
}

}  // namespace

ScaledImage resize_mitchell(const ScaledImage& source, std::uint32_t width, std::uint32_t height, double ratio) {
    ScaledImage out{source.colour, width, height, {}};
    const std::size_t ch = source.colour ? 4 : 1;
    // An empty or too short source gives a zeroed image of the requested size. Returning here also
    // keeps a zero dimension away from taps.
    if (width == 0 || height == 0 || source.width == 0 || source.height == 0 ||
        source.pixels.size() < std::size_t{source.width} * source.height * ch) {
        out.pixels.assign(std::size_t{width} * height * ch, 0);
        return out;
    }
    auto across = taps(source.width, width, ratio), down = taps(source.height, height, ratio);
    // Rows first into a float buffer of width x source height.
    std::vector<float> rows(std::size_t{width} * source.height * ch);
    // Rows are not rounded or clamped yet, so overshoot from this pass can still cancel out in the
    // next.
    for (std::uint32_t y = 0; y < source.height; ++y) {
        const std::uint8_t* in = &source.pixels[std::size_t{y} * source.width * ch];
        for (std::uint32_t x = 0; x < width; ++x) {
            const Tap& t = across[x];
            for (std::size_t c = 0; c < ch; ++c) {
                double v = 0;
                for (std::size_t k = 0; k < t.weights.size(); ++k) v += t.weights[k] * in[(t.first + k) * ch + c];
                rows[(std::size_t{y} * width + x) * ch + c] = static_cast<float>(v);
            }
        }
    }
    out.pixels.resize(std::size_t{width} * height * ch);
    for (std::uint32_t y = 0; y < height; ++y) {
        const Tap& t = down[y];
        for (std::uint32_t x = 0; x < width; ++x) {
            for (std::size_t c = 0; c < ch; ++c) {
                double v = 0;
                for (std::size_t k = 0; k < t.weights.size(); ++k) {
                    v += t.weights[k] * rows[((t.first + k) * width + x) * ch + c];
                }
                // The kernel's overshoot is cut off here: 260.4 becomes 255 and -3 becomes 0.
                out.pixels[(std::size_t{y} * width + x) * ch + c] =
                    static_cast<std::uint8_t>(std::clamp(std::lround(v), 0l, 255l));
            }
        }
    }
    if (source.colour) {
        // Premultiplied colour never exceeds its alpha; overshoot of the cubic lobes is cut back.
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) out.pixels[i + c] = std::min(out.pixels[i + c], out.pixels[i + 3]);
        }
    }
    return out;
}

}  // namespace zelk::glyph
