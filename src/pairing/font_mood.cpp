#include "pairing/font_mood.h"

#include <algorithm>
#include <array>

#include "pairing/font_pool.h"
#include "pairing/fontjoy.h"
#include "pairing/models.h"

namespace zelk::pairing {
namespace {

// The labels in the order of the model's outputs.
constexpr std::array<const char*, 18> kMoodLabels{
    "elegant", "traditional", "classic", "serious", "readable", "modern", "clean",    "neutral", "technical",
    "distinctive", "bold", "impactful", "friendly", "casual", "fun", "rounded", "delicate", "formal"};

// Any failure of the model path answers nothing, and the caller takes the rules.
std::optional<MoodScores> model_moods(const std::vector<float>& vector) {
    auto& slot = mood_model::mood_slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.session) return std::nullopt;
    const std::array<std::int64_t, 2> shape{1, static_cast<std::int64_t>(vector.size())};
    auto values = onnx::run_first_output_f32(*slot.session, vector, shape);
    if (!values.ok()) return std::nullopt;
    MoodScores moods;
    for (size_t k = 0; k < std::min(values->size(), kMoodLabels.size()); ++k) {
        // A value that is not a number stays one and is left out by the comparison.
        const float score = std::clamp((*values)[k], 0.0f, 1.0f);
        if (score > 0.1f) moods.emplace_back(kMoodLabels[k], score);
    }
    return moods;
}

}  // namespace

Result<MoodScores> font_mood(db::Db& db, std::string_view id) {
    std::optional<std::vector<float>> vector;
    db::FontRecord font;
    {
        auto guard = db.conn();
        ZELK_TRY(font, pairing_font_by_id(*guard, id));
        vector = fontjoy::vector_for_family(font.family_name);
    }
    if (vector) {
        if (auto moods = model_moods(*vector)) return *moods;
    }
    return heuristic_moods(font);
}

Result<std::string> embedding_source(db::Db& db, std::string_view id) {
    auto guard = db.conn();
    ZELK_TRY(auto font, pairing_font_by_id(*guard, id));
    if (neural::embedding_model_loaded()) return std::string("neural");
    if (fontjoy::vector_for_family(font.family_name)) return std::string("fontjoy");
    return std::string("heuristic");
}

}  // namespace zelk::pairing
