/*
 * Turns a named call with a JSON payload into a Reply. Dispatcher::invoke finds the handler,
 * builds a CommandContext around the payload and the shared state, and runs the body, which pulls
 * its arguments through that context. An unusable argument or absent state throws CallRejected,
 * which unwinds the body back to invoke and becomes the error text, so a handler needs no check
 * after each read. Errors returned in a Result end in the same text field. The map holds
 * text-producing handlers, and a body returning Json is wrapped to fit it.
 */
#include "commands/command.h"

#include <cmath>
#include <limits>

#include "base/base64.h"
#include "base/logging.h"
#include "base/panic.h"

namespace zelk::commands {
namespace {

// Unwinds a call whose arguments or state could not be produced; caught by the dispatcher only.
struct CallRejected {
    // Becomes Reply::error_text unchanged, so it has to name the command by itself.
    std::string text;
};

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
    return fmt::format("invalid args `{}` for command `{}`: {}", key, command, reason);
}

}  // namespace

// Feeds the "invalid type" messages. Strings go through dump, so they appear quoted and escaped;
// binary values fall to the default.
std::string CommandContext::describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
        // dump keeps the fraction, so 1.0 is shown as `1.0` and is not mistaken for an integer.
        case Json::value_t::number_float: return fmt::format("floating point `{}`", v.dump());
        case Json::value_t::string: return fmt::format("string {}", v.dump());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

// A payload that is no object, an absent key and an explicit null all give nullptr, which arg
// rejects and opt_arg turns into nullopt. The result points into the caller's payload and is valid
// only while that lives.
const Json* CommandContext::lookup(std::string_view key) {
    // A bytes payload has no keys, so even an optional argument rejects the call here instead of
    // reading as absent.
    if (bytes_payload_) {
        throw CallRejected{invalid_args(
            key, name_,
            fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", name_, key))};
    }
    if (!payload_.is_object()) return nullptr;
    auto it = payload_.find(std::string(key));
    if (it == payload_.end() || it->is_null()) return nullptr;
    return &*it;
}

std::vector<std::uint8_t> CommandContext::bytes_arg(std::string_view key) {
    const Json* v = lookup(key);
    if (!v) reject_missing(key);
    // Bytes the window received as a request body arrive as they are.
    if (v->is_binary()) return v->get_binary();
    // A list such as [0, 255] is read element by element; 256 in it rejects the call with "invalid
    // value: integer `256`, expected u8".
    if (!v->is_string()) return convert<std::vector<std::uint8_t>>(key, *v);
    auto bytes = base::decode_base64(v->get_ref<const std::string&>());
    if (!bytes) reject_type(key, "invalid value: " + std::string(key) + " is not base64 text");
    return std::move(*bytes);
}

void CommandContext::reject_missing(std::string_view key) const {
    throw CallRejected{invalid_args(key, name_, fmt::format("command {} missing required key {}", name_, key))};
}

void CommandContext::reject_type(std::string_view key, const std::string& reason) const {
    throw CallRejected{invalid_args(key, name_, reason)};
}

// Checked on use, so a command that never asks for the database runs without one.
db::Db& CommandContext::db() {
    if (!state_.db) throw CallRejected{fmt::format("state `db` for command `{}` is not registered", name_)};
    return *state_.db;
}

void CommandContext::sync_after_change() {
    // Without a hook db() is not evaluated, so a missing database does not reject the call here.
    if (state_.sync_hook) state_.sync_hook(db(), state_.app);
}

activation::Registry& CommandContext::registry() {
    if (!state_.registry) {
        throw CallRejected{fmt::format("state `registry` for command `{}` is not registered", name_)};
    }
    return *state_.registry;
}

// Success sets both outputs and the caller takes the one matching its signedness; failure leaves
// both untouched. A signed min with an unsigned max lets one function cover i64 as well as u64.
std::optional<std::string> read_integer(const Json& v, std::int64_t min, std::uint64_t max, const char* type,
                                        std::int64_t& signed_out, std::uint64_t& unsigned_out) {
    // Must come before the is_number_integer test, which is also true for unsigned values and
    // would read those above the i64 maximum wrapped.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > max) return fmt::format("invalid value: integer `{}`, expected {}", u, type);
        unsigned_out = u;
        signed_out = static_cast<std::int64_t>(u);
        return std::nullopt;
    }
    if (v.is_number_integer()) {
        auto s = v.get<std::int64_t>();
        // The sign test guards the cast: -1 as unsigned is the largest u64, so without it an i32
        // argument of -1 would exceed max.
        if (s < min || (s >= 0 && static_cast<std::uint64_t>(s) > max)) {
            return fmt::format("invalid value: integer `{}`, expected {}", s, type);
        }
        signed_out = s;
        unsigned_out = static_cast<std::uint64_t>(s);
        return std::nullopt;
    }
    // Whole floats land here too: 3.0 is refused as a type, not converted to 3.
    return fmt::format("invalid type: {}, expected {}", CommandContext::describe(v), type);
}

std::optional<std::string> ValueReader<std::string>::read(const Json& v, std::string& out) {
    if (!v.is_string()) return "invalid type: " + CommandContext::describe(v) + ", expected a string";
    out = v.get<std::string>();
    return std::nullopt;
}

std::optional<std::string> ValueReader<bool>::read(const Json& v, bool& out) {
    if (!v.is_boolean()) return "invalid type: " + CommandContext::describe(v) + ", expected a boolean";
    out = v.get<bool>();
    return std::nullopt;
}

std::optional<std::string> ValueReader<float>::read(const Json& v, float& out) {
    // Integers pass as well, so 48 and 48.0 read the same.
    if (!v.is_number()) return "invalid type: " + CommandContext::describe(v) + ", expected f32";
    out = static_cast<float>(v.get<double>());
    return std::nullopt;
}

void Dispatcher::add(std::string name, Handler handler) {
    add_text(std::move(name), [handler = std::move(handler)](CommandContext& ctx) -> Result<std::string> {
        ZELK_TRY(Json value, handler(ctx));
        try {
            // dump throws on text that is not valid UTF-8, for example.
            return value.dump();
        } catch (const Json::exception& e) {
            // A result that cannot be written as JSON is rejected with the writer's own text.
            return AppError::message(e.what());
        }
    });
}

void Dispatcher::add_text(std::string name, TextHandler handler) {
    auto [it, inserted] = handlers_.emplace(std::move(name), std::move(handler));
    // emplace keeps the first handler, and the message uses the stored key because name has been
    // moved from.
    if (!inserted) base::panic("command registered twice: " + it->first);
}

bool Dispatcher::has(std::string_view name) const { return handlers_.count(std::string(name)) != 0; }

std::vector<std::string> Dispatcher::names() const {
    std::vector<std::string> out;
    // The order is that of the hash map, so callers must not rely on it.
    for (const auto& [name, handler] : handlers_) out.push_back(name);
    return out;
}

Reply Dispatcher::invoke(std::string_view name, const Json& payload, commands::AppState& state, bool bytes_payload) const {
    auto it = handlers_.find(std::string(name));
    if (it == handlers_.end()) return {false, {}, fmt::format("Command {} not found", name)};
    // The context refers to the payload and state without owning them, so a body must not keep it
    // beyond the call.
    CommandContext ctx(name, payload, bytes_payload, state);
    try {
        Result<std::string> result = it->second(ctx);
        if (!result.ok()) return {false, {}, result.error().display()};
        return {true, std::move(result).value(), {}};
    } catch (const CallRejected& rejected) {
        return {false, {}, rejected.text};
    } catch (const base::PanicError& panic) {
        return {false, {}, fmt::format("command {} panicked: {}", name, panic.message)};
    } catch (...) {
        // Reached by whatever else is thrown, such as std::bad_alloc; it is passed to report_panic
        // as well as answered.
        std::string message = base::current_panic_message();
        base::report_panic(fmt::format("command {}", name), message);
        return {false, {}, fmt::format("command {} panicked: {}", name, message)};
    }
}

}  // namespace zelk::commands
