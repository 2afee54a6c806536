#include "shaping/run_script.h"

namespace zelk::shaping {

hb_script_t script_of(char32_t cp) {
    static hb_unicode_funcs_t* const funcs = hb_unicode_funcs_get_default();
    switch (const hb_script_t script = hb_unicode_script(funcs, cp)) {
        case HB_SCRIPT_COMMON:
        case HB_SCRIPT_INHERITED:
        case HB_SCRIPT_UNKNOWN: return HB_SCRIPT_COMMON;
        // Japanese runs mix kana with kanji: one script value keeps the run's lookups the same.
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA: return HB_SCRIPT_HAN;
        default: return script;
    }
}

}  // namespace zelk::shaping
