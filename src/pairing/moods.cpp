#include "pairing/moods.h"

#include <algorithm>
#include <string_view>

namespace zelk::pairing {
namespace {

struct Entry {
    std::string_view label;
    float score;
};

struct Entries {
    std::vector<Entry> list;

    void add(std::string_view label, float score) { list.push_back({label, score}); }

    // The first entry of the label so far gains 0.2 (uncapped here); a label not seen yet
    // starts at `fallback`. Earlier entries stay.
    void boost(std::string_view label, float fallback) {
        auto first = std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.label == label; });
        add(label, first == list.end() ? fallback : first->score + 0.2f);
    }
};

void add_category(Entries& e, db::FontCategory category) {
    switch (category) {
        case db::FontCategory::Serif:
            e.add("traditional", 0.7f), e.add("elegant", 0.6f), e.add("classic", 0.7f), e.add("serious", 0.6f),
                e.add("readable", 0.8f);
            break;
        case db::FontCategory::SansSerif:
            e.add("modern", 0.7f), e.add("clean", 0.7f), e.add("neutral", 0.6f), e.add("technical", 0.5f);
            break;
        case db::FontCategory::Display:
            e.add("distinctive", 0.8f), e.add("bold", 0.6f), e.add("impactful", 0.7f);
            break;
        case db::FontCategory::Handwriting:
            e.add("friendly", 0.8f), e.add("casual", 0.7f), e.add("fun", 0.6f), e.add("elegant", 0.4f);
            break;
        case db::FontCategory::Monospace:
            e.add("technical", 0.9f), e.add("modern", 0.6f), e.add("neutral", 0.7f);
            break;
    }
}

}  // namespace

MoodScores heuristic_moods(const db::FontRecord& font) {
    Entries e;
    add_category(e, font.category);
    if (font.weight_class < 301) e.add("delicate", 0.8f), e.add("elegant", 0.3f);
    else if (font.weight_class < 700) e.add("readable", 0.3f);
    else e.add("bold", 0.8f), e.add("impactful", 0.4f);
    if (font.is_italic) e.boost("elegant", 0.4f);
    if (font.panose[7] == 6) e.add("rounded", 0.7f), e.boost("friendly", 0.3f);
    if (font.panose[4] >= 7) e.add("formal", 0.6f), e.boost("elegant", 0.4f);
    if (font.x_height_em > 0.48f) e.boost("readable", 0.5f);

    MoodScores merged;
    for (const auto& [label, score] : e.list) {
        auto known = std::find_if(merged.begin(), merged.end(), [&](const auto& m) { return m.first == label; });
        if (known == merged.end()) known = merged.insert(merged.end(), {std::string(label), 0.0f});
        known->second = std::max(known->second, std::min(score, 1.0f));
    }
    std::stable_sort(merged.begin(), merged.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return merged;
}

}  // namespace zelk::pairing
