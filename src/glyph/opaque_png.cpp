/*
 * Flattens a coverage mask or colour bitmap onto white and returns it as a base64 PNG. The pixels
 * become RGBA rows, which are filtered and deflated here, while libpng only writes the signature
 * and the chunks with their checksums. The size check comes before any buffer is allocated, and
 * the limits it sets keep the later narrowing casts in range. A failure in compression or framing
 * gives nothing.
 */
#include "glyph/opaque_png.h"

#include <openssl/evp.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>

namespace zelk::glyph {
namespace {

std::vector<std::uint8_t> over_white(const ScaledImage& image, std::uint32_t w, std::uint32_t h) {
    // Filling with 255 sets every alpha to opaque and leaves pixels the source does not supply
    // white.
    std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4, 255);
    const auto& src = image.pixels;
    const std::size_t count = std::size_t{w} * h;
    if (image.colour) {
        for (std::size_t i = 0; i < count && 4 * i + 3 < src.size(); ++i) {
            unsigned a = src[4 * i + 3];
            // Source over white: value 200 at alpha 128 gives 100 + 127 = 227. The two terms never
            // add up to more than 255, so the cast cannot wrap.
            for (int c = 0; c < 3; ++c) rgba[4 * i + c] = static_cast<std::uint8_t>(src[4 * i + c] * a / 255 + (255 - a));
        }
    } else {
        for (std::size_t i = 0; i < count && i < src.size(); ++i) {
            // Coverage becomes black ink, so full coverage gives 0 and none gives 255.
            auto ink = static_cast<std::uint8_t>(255 - src[i]);
            rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = ink;
        }
    }
    return rgba;
}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void no_flush(png_structp) {}
// libpng requires that its error handler not return; the jump lands in write_chunks, whose buffer
// was registered as the error pointer.
void on_error(png_structp png, png_const_charp) { std::longjmp(*static_cast<std::jmp_buf*>(png_get_error_ptr(png)), 1); }
void on_warning(png_structp, png_const_charp) {}

// Every row Sub-filtered, one-pixel-wide pictures included (the encoder's own row writer would
// give those filter None), then deflated at the fastest level.
bool deflate_rows(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t>& z) {
    const std::size_t stride = std::size_t{w} * 4;
    std::vector<std::uint8_t> rows((stride + 1) * h);
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* in = rgba + y * stride;
        std::uint8_t* out = &rows[y * (stride + 1)];
        // Each row starts with its filter type, and 1 is Sub: every byte is stored minus the same
        // channel of the pixel to its left.
        out[0] = 1;
        for (std::size_t i = 0; i < 4 && i < stride; ++i) out[1 + i] = in[i];
        // Differences wrap modulo 256, as PNG decoding expects: 10 after 250 is stored as 16.
        for (std::size_t i = 4; i < stride; ++i) out[1 + i] = static_cast<std::uint8_t>(in[i] - in[i - 4]);
    }
    // One coder per thread, reset for each picture: setting one up costs more than a small picture.
    struct Coder {
        // zlib's state keeps a pointer back to this stream, so a Coder must stay where it was
        // initialised.
        z_stream stream{};
        bool ready = deflateInit(&stream, Z_BEST_SPEED) == Z_OK;
        ~Coder() {
            if (ready) deflateEnd(&stream);
        }
    };
    thread_local Coder coder;
    if (!coder.ready || deflateReset(&coder.stream) != Z_OK) return false;
    z_stream& zs = coder.stream;
    // An output buffer of the bound's size lets one Z_FINISH call complete the stream; anything
    // but Z_STREAM_END is a failure.
    z.resize(deflateBound(&zs, rows.size()));
    zs.next_in = rows.data();
    // At most 2^26 pixels make 2^28 bytes plus one per row, which fits the 32-bit count.
    zs.avail_in = static_cast<uInt>(rows.size());
    zs.next_out = z.data();
    zs.avail_out = static_cast<uInt>(z.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END) return false;
    z.resize(zs.total_out);
    return true;
}

// The PNG encoder frames the chunks; only plain C calls run between setjmp and its end.
bool write_chunks(const std::uint8_t* ihdr, const std::vector<std::uint8_t>* idat, std::vector<std::uint8_t>* out) {
    std::jmp_buf failed;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failed, on_error, on_warning);
    if (!png) return false;
    // png is set before setjmp and not changed afterwards, so its value is still defined after the
    // jump. The vectors come in as pointers, so no C++ object here needs destroying when the jump
    // skips the rest.
    if (setjmp(failed)) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    png_set_write_fn(png, out, append_bytes, no_flush);
    png_write_sig(png);
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IHDR"), ihdr, 13);
    // The whole compressed stream goes into a single IDAT chunk.
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), idat->data(), idat->size());
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    png_destroy_write_struct(&png, nullptr);
    return true;
}

bool encode(const std::uint8_t* rgba, std::uint32_t w, std::uint32_t h, std::vector<std::uint8_t>* out) {
    std::vector<std::uint8_t> idat;
    if (!deflate_rows(rgba, w, h, idat)) return false;
    // Width, height, depth 8, colour type 6 (RGBA), compression 0, filter method 0, no interlace.
    const std::uint8_t ihdr[13] = {std::uint8_t(w >> 24), std::uint8_t(w >> 16), std::uint8_t(w >> 8), std::uint8_t(w),
                                   std::uint8_t(h >> 24), std::uint8_t(h >> 16), std::uint8_t(h >> 8), std::uint8_t(h),
                                   8, 6, 0, 0, 0};
    return write_chunks(ihdr, &idat, out);
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    // Standard alphabet, "=" padding, no line breaks; a NUL follows the text.
    std::string buffer(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(buffer.data()), bytes.data(), static_cast<int>(bytes.size()));
    // The returned length leaves out the NUL, which this cuts off: 5 bytes need a buffer of 9 and
    // give 8 characters.
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

}  // namespace

std::optional<GlyphImage> opaque_png(const ScaledImage& image) {
    // A picture with no width or height, such as that of a blank glyph, comes out at least one
    // white pixel in size, since PNG does not allow a zero dimension.
    const std::uint32_t w = std::max<std::uint32_t>(image.width, 1), h = std::max<std::uint32_t>(image.height, 1);
    if (!canvas_fits(w, h)) return std::nullopt;
    auto rgba = over_white(image, w, h);
    std::vector<std::uint8_t> png;
    // Only a starting guess to save regrowth; the vector grows if the file is larger.
    png.reserve(rgba.size() / 4 + 128);
    if (!encode(rgba.data(), w, h, &png)) return std::nullopt;
    return GlyphImage{base64(png), w, h};
}

}  // namespace zelk::glyph
