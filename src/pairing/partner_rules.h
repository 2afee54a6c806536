#pragma once
// Which library faces may be offered beside anchor fonts (the font being paired, the seeds of a
// discovery): never a face of an anchor's own family or file, only faces that can set some of
// the same text, and each family once.
#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "db/font_record.h"
#include "pairing/family_key.h"

namespace zelk::pairing {

struct Anchors {
    std::unordered_set<std::string> font_ids;
    std::unordered_set<std::string> family_keys;  // by normalize_family; a nameless family is none
    std::unordered_set<std::string> file_hashes;
    std::unordered_set<std::string> scripts;
};

Anchors anchors_of(std::span<const db::FontRecord* const> fonts);
Anchors anchors_of(const db::FontRecord& font);

// False for an anchor, a face of an anchor's family or file, and for a face sharing none of the
// anchors' scripts. Anchors that list no script at all (symbol fonts) let every script through.
bool may_offer(const Anchors& anchors, const db::FontRecord& candidate);

// Rows sorted best first keep the first row of each family, then the first `limit` of those.
// A row without a family name stands for itself.
template <typename Row>
void keep_best_of_each_family(std::vector<Row>& rows, std::size_t limit) {
    std::unordered_set<std::string> seen;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size() && kept < limit; ++i) {
        std::string key = normalize_family(rows[i].family_name);
        if (!key.empty() && !seen.insert(std::move(key)).second) continue;
        if (kept != i) rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.resize(std::min(kept, rows.size()));
}

}  // namespace zelk::pairing
