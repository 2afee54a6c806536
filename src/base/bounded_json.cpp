#include "base/bounded_json.h"

#include <cerrno>
#include <fstream>
#include <set>
#include <vector>

#include <fmt/format.h>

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

template <typename J>
Result<J> parse_guarded(std::string_view text, std::size_t max_depth, std::string_view dropped_member,
                        KeyTracker* tracker) {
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
    std::ifstream in(path, std::ios::binary);
    if (!in) return AppError::io_errno(errno ? errno : ENOENT);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return AppError::io_errno(EISDIR);
    std::string text;
    // Read in slices so a file that grows while being read still cannot pass the bound.
    char buf[1 << 16];
    while (in) {
        in.read(buf, sizeof buf);
        text.append(buf, static_cast<std::size_t>(in.gcount()));
        if (text.size() > max_bytes) {
            return AppError::io(fmt::format("file is larger than {} bytes", max_bytes));
        }
    }
    if (in.bad()) return AppError::io_errno(errno ? errno : EIO);
    if (!base::is_valid_utf8(text)) return AppError::io("stream did not contain valid UTF-8");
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
