#pragma once
// Ranks library fonts as partners for one target font: a score per candidate with the terms
// that made it and short reasons for the front end. Pure computation over the records plus
// read-only lookups in the pairing stores.
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "db/font_record.h"
#include "pairing/pair_context.h"

namespace zelk::pairing {

struct PairScoreBreakdown {
    float x_height_score = 0;
    float complement = 0;
    float superfamily_bonus = 0;
    float weight_contrast = 0;
    float panose_sim = 0;
    float cooccur_boost = 0;
    float perceptual = 0;
    float penalty = 0;
    float coverage_score = 0;
    std::vector<std::string> reasons;  // in the order the terms were scored
};

struct PairSuggestion {
    std::string font_id;
    std::string family_name;
    std::string subfamily_name;
    db::FontCategory category = db::FontCategory::SansSerif;
    float score = 0;
    PairScoreBreakdown breakdown;
};

// Keys fontId, familyName, subfamilyName, category, score, breakdown; floats in shortest form.
Json to_json(const PairSuggestion& suggestion);

// The family name lowered, with style words (" bold", " condensed", ...) and then all White_Space
// removed: "Roboto Condensed Bold" and "Roboto" both give "roboto".
std::string superfamily_base_name(std::string_view family);

// `contrast` near 1 favours fonts that differ, near 0 fonts that agree; used as given.
PairSuggestion score_pair_candidate(const db::FontRecord& target, const db::FontRecord& candidate, float contrast,
                                    PairContext context);

// The candidates partner_rules lets through beside the target, each family once by its
// best-scoring face, best first; equal scores keep the candidates' order.
std::vector<PairSuggestion> rank_pair_candidates(const db::FontRecord& target,
                                                 const std::vector<db::FontRecord>& candidates, float contrast,
                                                 std::size_t limit, PairContext context);

}  // namespace zelk::pairing
