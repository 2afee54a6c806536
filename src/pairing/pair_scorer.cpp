#include "pairing/pair_scorer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>

#include "base/text_case.h"
#include "pairing/cooccur_embed.h"
#include "pairing/cooccurrence.h"
#include "pairing/family_key.h"
#include "pairing/fontjoy.h"
#include "pairing/handcrafted_features.h"
#include "pairing/moods.h"
#include "pairing/partner_rules.h"

namespace zelk::pairing {
namespace {

// How much each PANOSE digit counts in the proportion likeness.
constexpr std::array<float, 10> kPanoseWeight = {0.18f, 0.16f, 0.11f, 0.14f, 0.07f,
                                                 0.05f, 0.04f, 0.04f, 0.06f, 0.15f};

constexpr std::string_view kStyleWords[] = {" regular", " bold",  " italic",    " light",    " medium", " semibold",
                                            " black",   " thin",  " condensed", " expanded", " narrow"};

float clamp_score(float v) { return std::clamp(v, 0.0f, 1.0f); }

// What the target contributes to every one of its candidates, looked up once per ranking.
struct TargetView {
    const db::FontRecord& font;
    std::string superfamily;
    std::optional<std::vector<float>> vector;
    FeatureVector features;
};

TargetView view_of(const db::FontRecord& target) {
    return {target, superfamily_base_name(target.family_name), fontjoy::vector_for_family(target.family_name),
            handcrafted_features(target)};
}

float x_height_score(const db::FontRecord& t, const db::FontRecord& c) {
    if (!(t.x_height_em > 0.0f) || !(c.x_height_em > 0.0f)) return 0.0f;
    return std::max(0.0f, 1.0f - std::fabs(c.x_height_em / t.x_height_em - 1.0f) / 0.3f);
}

bool has_visible_character(std::string_view text) { return !base::trim_unicode_white_space(text).empty(); }

float panose_similarity(const db::FontRecord& t, const db::FontRecord& c) {
    float total = 0.0f, weight_sum = 0.0f;
    for (std::size_t i = 0; i < kPanoseWeight.size(); ++i) {
        // 0 and 1 mean "any" and "no fit": nothing to compare.
        if (t.panose[i] < 2 || c.panose[i] < 2) continue;
        const int difference = std::abs(int(t.panose[i]) - int(c.panose[i]));
        weight_sum += kPanoseWeight[i];
        total += kPanoseWeight[i] * (1.0f - float(difference) / kPanoseRange[i]);
    }
    return weight_sum > 0.0f ? total / weight_sum : 0.0f;
}

bool share_a_script(const db::FontRecord& t, const db::FontRecord& c) {
    for (const auto& script : t.script_support) {
        if (std::find(c.script_support.begin(), c.script_support.end(), script) != c.script_support.end()) return true;
    }
    return false;
}

// High contrast rewards dimensions that differ, low contrast dimensions that agree in sign.
float perceptual_score(std::span<const float> a, std::span<const float> b, float contrast) {
    float difference = 0.0f, agreement = 0.0f;
    std::size_t dimensions = 0, agreeing = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const float m = std::max(std::fabs(a[i]), std::fabs(b[i]));
        if (m < 0.000001f) continue;
        const float p = a[i] * b[i];
        const float r = std::min(1.0f, std::fabs(p / m));
        difference += 1.0f - r;
        ++dimensions;
        if (p >= 0.0f) {
            agreement += r;
            ++agreeing;
        }
    }
    if (dimensions == 0) return 0.0f;
    const float k = clamp_score(contrast);
    const float agree = agreeing ? agreement / float(agreeing) : 0.0f;
    return clamp_score(k * (difference / float(dimensions)) + (1.0f - k) * agree);
}

float perceptual_term(const TargetView& target, const db::FontRecord& candidate, float contrast) {
    if (target.vector && !target.vector->empty()) {
        auto other = fontjoy::vector_for_family(candidate.family_name);
        if (other && other->size() == target.vector->size()) return perceptual_score(*target.vector, *other, contrast);
    }
    const FeatureVector features = handcrafted_features(candidate);
    return perceptual_score(target.features, features, contrast);
}

float mood_fit(const db::FontRecord& candidate, PairContext context) {
    const MoodScores moods = heuristic_moods(candidate);
    float sum = 0.0f, weights = 0.0f;
    for (const auto& [label, weight] : mood_weights(context)) {
        auto found = std::find_if(moods.begin(), moods.end(), [&](const auto& m) { return m.first == label; });
        sum += (found == moods.end() ? 0.0f : found->second) * weight;
        weights += weight;
    }
    return weights > 0.0f ? sum / weights : 0.0f;
}

PairSuggestion score(const TargetView& view, const db::FontRecord& c, float contrast, PairContext context) {
    const db::FontRecord& t = view.font;
    PairSuggestion out{c.id, c.family_name, c.subfamily_name, c.category, 0.0f, {}};
    PairScoreBreakdown& b = out.breakdown;
    auto& reasons = b.reasons;

    const float w = cooccur_weight(t.family_name, c.family_name);
    const float s = cooccur_embed::spectral_similarity(t.family_name, c.family_name);
    b.cooccur_boost = w > 0.0f ? 0.6f * w + 0.4f * s : 2.0f * std::max(s - 0.5f, 0.0f);

    b.x_height_score = x_height_score(t, c);
    if (b.x_height_score > 0.8f) reasons.emplace_back("matched x-height");

    if (t.is_serif != c.is_serif) {
        b.complement = 1.0f;
        reasons.emplace_back("complementary serif/sans");
    } else {
        const bool display = t.category == db::FontCategory::Display || c.category == db::FontCategory::Display;
        b.complement = display ? 0.6f : 0.3f;
    }

    const bool same_superfamily = view.superfamily == superfamily_base_name(c.family_name);
    if (same_superfamily) {
        b.superfamily_bonus = 1.0f;
        reasons.emplace_back("same superfamily");
    } else if (!t.vendor_id.empty() && t.vendor_id == c.vendor_id && has_visible_character(t.vendor_id)) {
        b.superfamily_bonus = 0.3f;
        reasons.emplace_back("same foundry");
    }

    // Signed: the classes are unsigned 16-bit and a heavier candidate must not wrap.
    const int weight_gap = std::abs(int(t.weight_class) - int(c.weight_class));
    b.weight_contrast = clamp_score(float(weight_gap - 100) / 400.0f);
    if (b.weight_contrast > 0.5f) reasons.emplace_back("good weight contrast");

    b.panose_sim = panose_similarity(t, c);
    if (b.panose_sim > 0.8f && !same_superfamily) reasons.emplace_back("harmonious proportions");

    if (b.cooccur_boost > 0.0f) reasons.emplace_back("commonly paired");

    if (t.is_italic && c.is_italic) b.penalty += 0.2f;
    if (t.weight_class >= 801 && c.weight_class >= 801) b.penalty += 0.2f;
    if (t.is_mono != c.is_mono) b.penalty += 0.1f;

    b.coverage_score = share_a_script(t, c) ? 1.0f : 0.0f;

    const float base = b.coverage_score * clamp_score(0.25f * b.x_height_score + 0.2f * b.complement +
                                                  0.2f * b.superfamily_bonus + 0.15f * b.weight_contrast +
                                                  0.1f * b.panose_sim + 0.1f * b.cooccur_boost - b.penalty);

    b.perceptual = perceptual_term(view, c, contrast);
    if (b.perceptual > 0.6f) reasons.emplace_back("perceptual match");

    float s1 = 0.85f * base + 0.15f * b.perceptual;
    if (context != PairContext::General) {
        const float fit = mood_fit(c, context);
        s1 = 0.8f * s1 + 0.2f * fit;
        if (fit > 0.6f) reasons.push_back("fits " + std::string(display_name(context)));
    }

    if (contrast > 0.5f) {
        const float k = (contrast - 0.5f) * 2.0f * 0.3f;
        out.score = k * (0.5f * b.complement + 0.5f * b.weight_contrast) + (1.0f - k) * s1;
    } else {
        const float k = (0.5f - contrast) * 2.0f * 0.3f;
        out.score = k * b.panose_sim + (1.0f - k) * s1;
    }
    return out;
}

}  // namespace

Json to_json(const PairSuggestion& suggestion) {
    const PairScoreBreakdown& b = suggestion.breakdown;
    Json breakdown = Json::object();
    breakdown["xHeightScore"] = base::json_f32(b.x_height_score);
    breakdown["complement"] = base::json_f32(b.complement);
    breakdown["superfamilyBonus"] = base::json_f32(b.superfamily_bonus);
    breakdown["weightContrast"] = base::json_f32(b.weight_contrast);
    breakdown["panoseSim"] = base::json_f32(b.panose_sim);
    breakdown["cooccurBoost"] = base::json_f32(b.cooccur_boost);
    breakdown["perceptual"] = base::json_f32(b.perceptual);
    breakdown["penalty"] = base::json_f32(b.penalty);
    breakdown["coverageScore"] = base::json_f32(b.coverage_score);
    breakdown["reasons"] = b.reasons;
    Json out = Json::object();
    out["fontId"] = suggestion.font_id;
    out["familyName"] = suggestion.family_name;
    out["subfamilyName"] = suggestion.subfamily_name;
    out["category"] = db::to_text(suggestion.category);
    out["score"] = base::json_f32(suggestion.score);
    out["breakdown"] = std::move(breakdown);
    return out;
}

std::string superfamily_base_name(std::string_view family) {
    std::string lowered = base::ascii_lower(family);
    for (std::string_view word : kStyleWords) {
        for (auto at = lowered.find(word); at != std::string::npos; at = lowered.find(word, at)) {
            lowered.erase(at, word.size());
        }
    }
    return normalize_family(lowered);
}

PairSuggestion score_pair_candidate(const db::FontRecord& target, const db::FontRecord& candidate, float contrast,
                                    PairContext context) {
    return score(view_of(target), candidate, contrast, context);
}

std::vector<PairSuggestion> rank_pair_candidates(const db::FontRecord& target,
                                                 const std::vector<db::FontRecord>& candidates, float contrast,
                                                 std::size_t limit, PairContext context) {
    const TargetView view = view_of(target);
    const Anchors anchors = anchors_of(target);
    std::vector<PairSuggestion> ranked;
    ranked.reserve(candidates.size());
    for (const auto& candidate : candidates) {
        if (!may_offer(anchors, candidate)) continue;
        ranked.push_back(score(view, candidate, contrast, context));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const PairSuggestion& a, const PairSuggestion& b) { return a.score > b.score; });
    keep_best_of_each_family(ranked, limit);
    return ranked;
}

}  // namespace zelk::pairing
