#include "marketplace/title_case.h"

#include "base/text_case.h"
#include "base/utf8.h"

namespace zelk::marketplace {

std::string title_case_words(std::string_view text, std::u32string_view separators) {
    std::string out;
    out.reserve(text.size() + 8);
    bool piece_start = true;
    std::size_t i = 0;
    while (i < text.size()) {
        auto step = base::decode_utf8_at(text, i);
        if (step.length == 0) {  // invalid bytes stay as they are
            out.append(text.substr(i, step.invalid_length));
            i += step.invalid_length;
            piece_start = false;
            continue;
        }
        if (separators.find(step.code_point) != std::u32string_view::npos) {
            out += ' ';
            piece_start = true;
        } else if (piece_start) {
            out += base::upper_full(step.code_point);
            piece_start = false;
        } else {
            out.append(text.substr(i, step.length));
        }
        i += step.length;
    }
    return out;
}

}  // namespace zelk::marketplace
