/*
 * Turns font categories and formats into their stored texts and back, and builds and reads font
 * ids. Each text that to_text gives for a listed value maps back to that value, and unknown texts
 * fall to a default, so reading never fails. For a digest without "#", face_index_of returns the
 * index that font_id was given.
 */
#include "db/font_record.h"

#include <charconv>

namespace zelk::db {

std::string_view to_text(FontCategory c) {
    switch (c) {
        case FontCategory::Serif: return "serif";
        case FontCategory::SansSerif: return "sans-serif";
        case FontCategory::Display: return "display";
        case FontCategory::Handwriting: return "handwriting";
        case FontCategory::Monospace: return "monospace";
    }
    return "sans-serif";
}

std::string_view to_text(FontFormat f) {
    switch (f) {
        case FontFormat::Ttf: return "ttf";
        case FontFormat::Otf: return "otf";
        case FontFormat::Woff: return "woff";
        case FontFormat::Woff2: return "woff2";
        case FontFormat::Ttc: return "ttc";
        case FontFormat::Dfont: return "dfont";
        case FontFormat::Other: return "other";
    }
    return "ttf";
}

FontCategory category_from_text(std::string_view t) {
    if (t == "serif") return FontCategory::Serif;
    if (t == "display") return FontCategory::Display;
    if (t == "handwriting") return FontCategory::Handwriting;
    if (t == "monospace") return FontCategory::Monospace;
    // Takes "sans-serif" as well as unknown texts. The match is exact, so "Serif" with a capital
    // also ends here.
    return FontCategory::SansSerif;
}

FontFormat format_from_text(std::string_view t) {
    if (t == "otf") return FontFormat::Otf;
    if (t == "woff") return FontFormat::Woff;
    if (t == "woff2") return FontFormat::Woff2;
    if (t == "ttc") return FontFormat::Ttc;
    if (t == "dfont") return FontFormat::Dfont;
    if (t == "other") return FontFormat::Other;
    return FontFormat::Ttf;
}

std::string font_id(std::string_view sha256_hex, std::uint32_t face_index) {
    std::string id(sha256_hex);
    // Face 0 gets no suffix: "ab" with 0 stays "ab", with 2 it becomes "ab#2".
    if (face_index > 0) id += "#" + std::to_string(face_index);
    return id;
}

std::uint64_t face_index_of(std::string_view id) {
    auto hash = id.find('#');
    if (hash == std::string_view::npos) return 0;
    auto tail = id.substr(hash + 1);
    // Drops one "+" only: "#+3" gives 3, while "#++3" gives 0.
    if (!tail.empty() && tail.front() == '+') tail.remove_prefix(1);
    std::uint64_t index = 0;
    // from_chars takes no sign of its own, so "-1" and "+-1" fail here as they should.
    auto res = std::from_chars(tail.data(), tail.data() + tail.size(), index);
    // The parse must reach the end of the tail, so "#2x" gives 0, not 2.
    if (tail.empty() || res.ec != std::errc() || res.ptr != tail.data() + tail.size()) return 0;
    return index;
}

}  // namespace zelk::db
