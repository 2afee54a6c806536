#pragma once
// Mood labels with scores from 0 to 1, read off a face's category, weight, slant, two PANOSE
// digits and x-height by fixed rules; what pairing falls back to when no model answers.
#include <string>
#include <utility>
#include <vector>

#include "db/font_record.h"

namespace zelk::pairing {

using MoodScores = std::vector<std::pair<std::string, float>>;

// Highest score first; equal scores keep the order in which their labels first appeared. At
// least three labels, each once.
MoodScores heuristic_moods(const db::FontRecord& font);

}  // namespace zelk::pairing
