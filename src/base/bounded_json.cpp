#include "base/bounded_json.h"

#include <cerrno>
#include <optional>
#include <set>
#include <vector>

#include <fmt/format.h>

#include "base/bounded_file.h"
#include "base/utf8.h"

namespace zelk::base {
namespace {

// Thrown from the parser callback only; caught below and never leaves this file.
struct TooDeep {};
struct RepeatedKey {
    std::string key;
};

// The keys met so far in the object open at each depth.
class KeyTracker {
public:
    void object_opened(std::size_t depth) {
        if (keys_.size() <= depth) keys_.resize(depth + 1);
        keys_[depth].clear();
    }
    void key_met(std::size_t depth, const std::string& key) {
        if (depth == 0 || depth > keys_.size()) return;
        if (!keys_[depth - 1].insert(key).second) throw RepeatedKey{key};
    }

private:
    std::vector<std::set<std::string>> keys_;
};

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One JSON number starting at `at`; the position after it, or npos when the grammar is broken.
std::size_t number_end(std::string_view text, std::size_t at) {
    auto digits = [&](std::size_t i) {
        std::size_t start = i;
        while (i < text.size() && is_digit(text[i])) ++i;
        return i == start ? std::string_view::npos : i;
    };
    std::size_t i = at;
    if (i < text.size() && text[i] == '-') ++i;
    if (i >= text.size() || !is_digit(text[i])) return std::string_view::npos;
    i = text[i] == '0' ? i + 1 : digits(i);
    if (i < text.size() && text[i] == '.' && (i = digits(i + 1)) == std::string_view::npos) return i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        i = digits(i);
    }
    return i;
}

// A flat array of numbers starting at `at` (its '['); the position after its ']', or npos.
std::size_t number_array_end(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    auto skip_space = [&] {
        while (i < text.size() && is_json_space(text[i])) ++i;
    };
    skip_space();
    if (i < text.size() && text[i] == ']') return i + 1;
    while (true) {
        skip_space();
        if ((i = number_end(text, i)) == std::string_view::npos) return i;
        skip_space();
        if (i >= text.size()) return std::string_view::npos;
        if (text[i] == ']') return i + 1;
        if (text[i++] != ',') return std::string_view::npos;
    }
}

// The window sends a picked image's bytes as an array of numbers it never needs: through the
// parser, ten million numbers cost more than uploading the image. Found where the parser would
// drop it (a member of an object inside the top-level object) and well formed, that array is
// replaced by null before the parse; anything else is left to the parser and its callback.
std::optional<std::string> without_number_array(std::string_view text, std::string_view member) {
    std::vector<char> open;  // the containers enclosing the scan position
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '{' || c == '[') {
            open.push_back(c);
        } else if (c == '}' || c == ']') {
            if (open.empty()) return std::nullopt;
            open.pop_back();
        } else if (c == '"') {
            std::size_t start = i + 1;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
            if (i >= text.size()) return std::nullopt;
            if (open.size() != 2 || open[0] != '{' || open[1] != '{' || text.substr(start, i - start) != member) continue;
            std::size_t value = i + 1;
            while (value < text.size() && is_json_space(text[value])) ++value;
            if (value >= text.size() || text[value] != ':') continue;
            for (++value; value < text.size() && is_json_space(text[value]);) ++value;
            if (value >= text.size() || text[value] != '[') return std::nullopt;
            std::size_t end = number_array_end(text, value);
            if (end == std::string_view::npos) return std::nullopt;
            std::string kept;
            kept.reserve(text.size() - (end - value) + 4);
            kept.append(text.substr(0, value)).append("null").append(text.substr(end));
            return kept;
        }
    }
    return std::nullopt;
}

template <typename J>
Result<J> parse_guarded(std::string_view text, std::size_t max_depth, std::string_view dropped_member,
                        KeyTracker* tracker) {
    std::optional<std::string> shorter;
    if (!dropped_member.empty() && (shorter = without_number_array(text, dropped_member))) text = *shorter;
    // The callback sees every container as it opens; stopping there keeps both the parse and
    // the later destruction of the partial tree shallow.
    auto guard = [max_depth, dropped_member, tracker](int depth, typename J::parse_event_t event, J& parsed) {
        if ((event == J::parse_event_t::object_start || event == J::parse_event_t::array_start) &&
            static_cast<std::size_t>(depth) >= max_depth) {
            throw TooDeep{};
        }
        if (tracker != nullptr && event == J::parse_event_t::object_start) tracker->object_opened(depth);
        if (tracker != nullptr && event == J::parse_event_t::key && parsed.is_string()) {
            tracker->key_met(depth, parsed.template get_ref<const std::string&>());
        }
        if (event == J::parse_event_t::key && depth == 2 && !dropped_member.empty() && parsed.is_string() &&
            parsed.template get_ref<const std::string&>() == dropped_member) {
            return false;
        }
        return true;
    };
    try {
        return J::parse(text, guard);
    } catch (const TooDeep&) {
        return AppError::serialization(fmt::format("recursion limit exceeded: nesting deeper than {} levels", max_depth));
    } catch (const RepeatedKey& repeated) {
        return AppError::serialization(fmt::format("duplicate field `{}`", repeated.key));
    } catch (const typename J::exception& e) {
        return AppError::serialization(e.what());
    }
}

}  // namespace

Result<std::string> read_utf8_file(const std::filesystem::path& path, std::uintmax_t max_bytes) {
    ZELK_TRY(auto text, read_bounded_file(path, max_bytes));
    if (!base::is_valid_utf8(text)) return AppError::io(path.string() + ": stream did not contain valid UTF-8");
    return text;
}

template <typename J>
Result<J> parse_json_bounded(std::string_view text, std::size_t max_depth, std::string_view dropped_member) {
    return parse_guarded<J>(text, max_depth, dropped_member, nullptr);
}

Result<Json> parse_command_payload(std::string_view text, std::string_view dropped_member) {
    KeyTracker tracker;
    return parse_guarded<Json>(text, kMaxJsonDepth, dropped_member, &tracker);
}

template Result<nlohmann::json> parse_json_bounded<nlohmann::json>(std::string_view, std::size_t, std::string_view);
template Result<Json> parse_json_bounded<Json>(std::string_view, std::size_t, std::string_view);

}  // namespace zelk::base
