#pragma once
// The command contract: name lookup, argument reading and the one way a call is answered.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "commands/app_state.h"

namespace zelk::commands {

// How one call was answered: the result as JSON text, or the rejection text.
struct Reply {
    bool ok = false;
    std::string json;        // set when ok
    std::string error_text;  // set when rejected
};

// Why a value could not be read as the expected type, or nullopt when it could.
template <typename T>
struct ValueReader;

class CommandContext {
public:
    CommandContext(std::string_view name, const Json& payload, bool bytes_payload, commands::AppState& state)
        : name_(name), payload_(payload), bytes_payload_(bytes_payload), state_(state) {}

    // Reads a required argument; rejects the call when it is missing or mistyped.
    template <typename T>
    T arg(std::string_view key) {
        const Json* v = lookup(key);
        if (!v) reject_missing(key);
        return convert<T>(key, *v);
    }
    // Reads an optional argument: absent and null both give nullopt.
    template <typename T>
    std::optional<T> opt_arg(std::string_view key) {
        const Json* v = lookup(key);
        if (!v) return std::nullopt;
        return convert<T>(key, *v);
    }
    // File contents: raw bytes, base64 text, or the older list of byte values.
    std::vector<std::uint8_t> bytes_arg(std::string_view key);
    // A member of a record argument; a missing member rejects the call naming the field.
    template <typename T>
    T field(std::string_view key, const Json& record, std::string_view member) {
        if (!record.is_object()) reject_type(key, "invalid type: " + describe(record) + ", expected a map");
        auto it = record.find(std::string(member));
        if (it == record.end()) reject_type(key, "missing field `" + std::string(member) + "`");
        return convert<T>(key, *it);
    }

    db::Db& db();
    activation::Registry& registry();
    // After a successful change of organisation data, with the catalog lock released.
    void sync_after_change();
    platform::AppHandle& app() { return state_.app; }
    commands::AppState& state() { return state_; }
    const std::string& name() const { return name_; }

    [[noreturn]] void reject_type(std::string_view key, const std::string& reason) const;
    static std::string describe(const Json& v);

private:
    const Json* lookup(std::string_view key);
    [[noreturn]] void reject_missing(std::string_view key) const;

    template <typename T>
    T convert(std::string_view key, const Json& v) {
        T out{};
        if (auto reason = ValueReader<T>::read(v, out)) reject_type(key, *reason);
        return out;
    }

    std::string name_;
    const Json& payload_;
    bool bytes_payload_;
    commands::AppState& state_;
};

using Handler = std::function<Result<Json>(CommandContext&)>;
// For large results: the body writes the reply's JSON text itself and must make it valid JSON.
using TextHandler = std::function<Result<std::string>(CommandContext&)>;

class Dispatcher {
public:
    void add(std::string name, Handler handler);
    void add_text(std::string name, TextHandler handler);
    bool has(std::string_view name) const;
    std::vector<std::string> names() const;

    // Routes by exact name; never throws. A body that panics is answered with a rejection.
    Reply invoke(std::string_view name, const Json& payload, commands::AppState& state, bool bytes_payload = false) const;

private:
    std::unordered_map<std::string, TextHandler> handlers_;
};

// Typing rules for argument values.
std::optional<std::string> read_integer(const Json& v, std::int64_t min, std::uint64_t max, const char* type,
                                        std::int64_t& signed_out, std::uint64_t& unsigned_out);

template <>
struct ValueReader<std::string> {
    static std::optional<std::string> read(const Json& v, std::string& out);
};
template <>
struct ValueReader<bool> {
    static std::optional<std::string> read(const Json& v, bool& out);
};
template <>
struct ValueReader<float> {
    static std::optional<std::string> read(const Json& v, float& out);
};
template <>
struct ValueReader<Json> {
    static std::optional<std::string> read(const Json& v, Json& out) {
        out = v;
        return std::nullopt;
    }
};

template <typename T>
constexpr const char* integer_type_name() {
    if constexpr (std::is_same_v<T, std::int64_t>) return "i64";
    if constexpr (std::is_same_v<T, std::uint64_t>) return "u64";
    if constexpr (std::is_same_v<T, std::int32_t>) return "i32";
    if constexpr (std::is_same_v<T, std::uint32_t>) return "u32";
    if constexpr (std::is_same_v<T, std::uint16_t>) return "u16";
    if constexpr (std::is_same_v<T, std::uint8_t>) return "u8";
    return "integer";
}

template <typename T>
    requires std::is_integral_v<T> && (!std::is_same_v<T, bool>)
struct ValueReader<T> {
    static std::optional<std::string> read(const Json& v, T& out) {
        std::int64_t s = 0;
        std::uint64_t u = 0;
        auto min = static_cast<std::int64_t>(std::numeric_limits<T>::min());
        auto max = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        if (auto err = read_integer(v, min, max, integer_type_name<T>(), s, u)) return err;
        out = std::is_signed_v<T> ? static_cast<T>(s) : static_cast<T>(u);
        return std::nullopt;
    }
};

template <typename T>
struct ValueReader<std::vector<T>> {
    static std::optional<std::string> read(const Json& v, std::vector<T>& out) {
        if (!v.is_array()) return "invalid type: " + CommandContext::describe(v) + ", expected a sequence";
        out.clear();
        out.reserve(v.size());
        for (const auto& element : v) {
            T item{};
            if (auto err = ValueReader<T>::read(element, item)) return err;
            out.push_back(std::move(item));
        }
        return std::nullopt;
    }
};

}  // namespace zelk::commands
