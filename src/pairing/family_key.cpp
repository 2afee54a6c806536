#include "pairing/family_key.h"

#include "base/text_case.h"
#include "base/utf8.h"

namespace zelk::pairing {

std::string normalize_family(std::string_view family) {
    std::string key;
    key.reserve(family.size());
    std::size_t i = 0;
    while (i < family.size()) {
        auto c = static_cast<unsigned char>(family[i]);
        if (c < 0x80) {
            if (!base::is_unicode_white_space(c)) key += base::ascii_lower(static_cast<char>(c));
            ++i;
            continue;
        }
        auto step = base::decode_utf8_at(family, i);
        std::size_t length = step.length ? step.length : step.invalid_length;
        if (step.length == 0 || !base::is_unicode_white_space(step.code_point)) key.append(family.substr(i, length));
        i += length;
    }
    return key;
}

}  // namespace zelk::pairing
