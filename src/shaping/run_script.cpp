#include "shaping/run_script.h"

#include <array>
#include <string_view>
#include <utility>

#include "index/unicode_blocks.h"

namespace zelk::shaping {

namespace {

// Kana and Hangul are shaped with the Han script value on purpose.
constexpr std::array<std::pair<std::string_view, hb_script_t>, 13> kBlockScripts = {{
    {"Greek and Coptic", HB_SCRIPT_GREEK},
    {"Cyrillic", HB_SCRIPT_CYRILLIC},
    {"Cyrillic Supplement", HB_SCRIPT_CYRILLIC},
    {"Hebrew", HB_SCRIPT_HEBREW},
    {"Arabic", HB_SCRIPT_ARABIC},
    {"Arabic Supplement", HB_SCRIPT_ARABIC},
    {"Arabic Presentation Forms-A", HB_SCRIPT_ARABIC},
    {"Arabic Presentation Forms-B", HB_SCRIPT_ARABIC},
    {"Devanagari", HB_SCRIPT_DEVANAGARI},
    {"Hiragana", HB_SCRIPT_HAN},
    {"Katakana", HB_SCRIPT_HAN},
    {"CJK Unified Ideographs", HB_SCRIPT_HAN},
    {"Hangul Syllables", HB_SCRIPT_HAN},
}};

}  // namespace

hb_script_t script_of(char32_t cp) {
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z')) return HB_SCRIPT_LATIN;
    for (const auto& block : index::CURATED_BLOCKS) {
        if (cp < block.first || cp > block.last) continue;
        for (const auto& [name, script] : kBlockScripts) {
            if (name == block.name) return script;
        }
        return HB_SCRIPT_COMMON;
    }
    return HB_SCRIPT_COMMON;
}

}  // namespace zelk::shaping
