#include "pairing/cooccurrence.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "base/bounded_json.h"
#include "base/text_case.h"
#include "pairing/family_key.h"

namespace zelk::pairing {
namespace {

// Far beyond any real pair list; keeps a wrong file from filling memory.
constexpr std::uintmax_t kMaxCsvBytes = 64u << 20;

struct UserStore {
    std::shared_mutex lock;
    CooccurrenceMap map;
};

UserStore& user_store() {
    static UserStore store;
    return store;
}

void add_pair(CooccurrenceMap& map, const std::string& a, const std::string& b, float weight) {
    map[a].emplace_back(b, weight);
    map[b].emplace_back(a, weight);
}

// The largest weight `a`'s list gives `b`, from 0; a NaN never wins.
float largest_weight(const CooccurrenceMap& map, const std::string& a, const std::string& b) {
    float best = 0.0f;
    auto list = map.find(a);
    if (list == map.end()) return best;
    for (const auto& [neighbour, weight] : list->second) {
        if (neighbour == b && weight > best) best = weight;
    }
    return best;
}

// Decimal notation with an optional sign and exponent, or the words for infinity and NaN; a
// value too large for a float is infinite, as the parse rounds it.
std::optional<float> parse_weight(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.find('(') != std::string_view::npos) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        const bool tiny = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
        const bool negative = text.starts_with('-');
        if (tiny) return negative ? -0.0f : 0.0f;
        return negative ? -INFINITY : INFINITY;
    }
    if (ec != std::errc{}) return std::nullopt;
    return static_cast<float>(value);
}

std::string_view clean_field(std::string_view field) {
    field = base::trim_unicode_white_space(field);
    while (!field.empty() && field.front() == '"') field.remove_prefix(1);
    while (!field.empty() && field.back() == '"') field.remove_suffix(1);
    return field;
}

std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (;;) {
        auto cut = text.find(at);
        parts.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos) return parts;
        text.remove_prefix(cut + 1);
    }
}

bool is_header(std::string_view line) {
    const std::string lower = base::to_lower_full(line);
    return lower.find("font_a") != std::string::npos || lower.find("weight") != std::string::npos ||
           lower.find("pair") != std::string::npos;
}

}  // namespace

const CooccurrenceMap& builtin_cooccurrence_map() {
    static const CooccurrenceMap map = [] {
        CooccurrenceMap built;
        for (const auto& row : BUILTIN_COOCCURRENCE) {
            add_pair(built, normalize_family(row.family_a), normalize_family(row.family_b), row.weight);
        }
        return built;
    }();
    return map;
}

CooccurrenceMap user_cooccurrence_snapshot() {
    auto& store = user_store();
    std::shared_lock read(store.lock);
    return store.map;
}

float cooccur_weight(std::string_view family_a, std::string_view family_b) {
    const std::string a = normalize_family(family_a);
    const std::string b = normalize_family(family_b);
    const float builtin = largest_weight(builtin_cooccurrence_map(), a, b);
    float user = 0.0f;
    {
        auto& store = user_store();
        std::shared_lock read(store.lock);
        user = largest_weight(store.map, a, b);
    }
    return std::max(builtin, user);
}

CsvImport import_cooccurrence_text(std::string_view text) {
    struct Row {
        std::string a;
        std::string b;
        float weight;
    };
    std::vector<Row> rows;
    CsvImport result;
    float largest = 0.0f;
    std::vector<std::string_view> lines = split(text, '\n');
    // A final line feed ends the last line; it does not start another.
    if (lines.back().empty()) lines.pop_back();
    for (std::size_t n = 0; n < lines.size(); ++n) {
        std::string_view line = lines[n];
        if (n + 1 < lines.size() || text.ends_with('\n')) {
            if (line.ends_with('\r')) line.remove_suffix(1);
        }
        if (n == 0 && is_header(line)) continue;
        const auto fields = split(line, ',');
        if (fields.size() < 2) {
            ++result.skipped;
            continue;
        }
        std::string a = normalize_family(clean_field(fields[0]));
        std::string b = normalize_family(clean_field(fields[1]));
        const float weight = fields.size() == 2 ? 1.0f : parse_weight(clean_field(fields[2])).value_or(1.0f);
        if (a.empty() || b.empty() || a == b) continue;
        if (weight > largest) largest = weight;
        rows.push_back({std::move(a), std::move(b), weight});
    }
    const float divisor = largest != 0.0f ? largest : 1.0f;
    if (!rows.empty()) {
        auto& store = user_store();
        std::unique_lock write(store.lock);
        for (const auto& row : rows) add_pair(store.map, row.a, row.b, row.weight / divisor);
    }
    result.kept = rows.size();
    return result;
}

Result<CsvImport> import_cooccurrence_csv(const std::filesystem::path& path) {
    auto text = base::read_utf8_file(path, kMaxCsvBytes);
    if (!text.ok()) return AppError::message("read failed: " + text.error().detail);
    return import_cooccurrence_text(text.value());
}

}  // namespace zelk::pairing
