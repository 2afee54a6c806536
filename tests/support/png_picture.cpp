#include "support/png_picture.h"

#include <openssl/evp.h>
#include <png.h>
#include <zlib.h>

#include <array>

namespace zelk::test {
namespace {

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

std::string check_form(const std::vector<std::uint8_t>& png, const Picture& pic) {
    std::vector<std::uint8_t> idat;
    std::vector<std::string> types;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        std::uint32_t length = be32(png, at);
        std::string type(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8));
        if (type != "IHDR" && type != "IDAT" && type != "IEND") return "chunk " + type;
        if (type == "IHDR" && (png[at + 16] != 8 || png[at + 17] != 6)) return "not RGBA 8-bit";
        if (type == "IDAT") idat.insert(idat.end(), png.begin() + std::ptrdiff_t(at + 8), png.begin() + std::ptrdiff_t(at + 8 + length));
        types.push_back(type);
        at += 12 + length;
    }
    if (types.empty() || types.front() != "IHDR" || types.back() != "IEND") return "chunk order";
    std::vector<std::uint8_t> rows((std::size_t{pic.width} * 4 + 1) * pic.height);
    uLongf size = rows.size();
    if (uncompress(rows.data(), &size, idat.data(), idat.size()) != Z_OK || size != rows.size()) return "image data";
    for (std::uint32_t y = 0; y < pic.height; ++y) {
        if (rows[y * (std::size_t{pic.width} * 4 + 1)] != 1) return "row " + std::to_string(y) + " filter";
    }
    for (std::size_t i = 3; i < pic.rgba.size(); i += 4) {
        if (pic.rgba[i] != 255) return "pixel not opaque";
    }
    return "";
}

}  // namespace

std::vector<std::uint8_t> base64_decode(const std::string& text) {
    std::vector<std::uint8_t> out(text.size() / 4 * 3 + 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return {};
    std::size_t pad = 0;
    for (auto it = text.rbegin(); it != text.rend() && *it == '='; ++it) ++pad;
    out.resize(static_cast<std::size_t>(n) - pad);
    return out;
}

std::optional<Picture> decode_png(const std::vector<std::uint8_t>& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Picture pic;
    pic.width = image.width;
    pic.height = image.height;
    pic.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pic.rgba.data(), 0, nullptr)) return std::nullopt;
    pic.form_error = check_form(png, pic);
    return pic;
}

}  // namespace zelk::test
