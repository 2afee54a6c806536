#include "activation/profiles.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "base/json_builder.h"
#include "base/json_reader.h"
#include "base/json_writer.h"
#include "db/settings.h"

namespace zelk::activation {
namespace {

Status read_value(base::JsonReader& r, ActivationProfile& out, std::size_t index) {
    switch (index) {
        case 0: return r.read_string(out.id);
        case 1: return r.read_string(out.name);
        case 2: return r.read_strings(out.font_ids);
        default: return r.read_string(out.scope);
    }
}

Status read_profile(base::JsonReader& r, ActivationProfile& out) {
    static constexpr std::array<std::string_view, 4> keys = {"id", "name", "fontIds", "scope"};
    static constexpr base::RecordShape shape{
        .name = "struct ActivationProfile", .keys = keys, .optional_mask = 1u << 3, .min_elements = 3};
    return r.read_record(shape, [&](std::size_t i) { return read_value(r, out, i); });
}

template <typename W>
void write_profile(W& w, const ActivationProfile& p) {
    w.begin_object().key("id").string(p.id).key("name").string(p.name).key("fontIds").begin_array();
    for (const auto& id : p.font_ids) w.string(id);
    w.end_array().key("scope").string(p.scope).end_object();
}

}  // namespace

Result<ActivationProfile> parse_profile(std::string_view text) {
    base::JsonReader r(text);
    ActivationProfile out;
    ZELK_CHECK(read_profile(r, out));
    ZELK_CHECK(r.finish());
    return out;
}

std::string profile_text(const ActivationProfile& profile) {
    std::string out;
    base::JsonWriter w(out);
    write_profile(w, profile);
    return out;
}

Json profile_json(const ActivationProfile& profile) {
    base::JsonBuilder b;
    write_profile(b, profile);
    return b.take();
}

Result<std::vector<ActivationProfile>> read_profiles(db::Connection& conn) {
    ZELK_TRY(auto stored, db::get_setting(conn, kProfilesKey));
    std::vector<ActivationProfile> out;
    if (!stored) return out;
    base::JsonReader r(*stored);
    ZELK_CHECK(r.read_list(out, [&](ActivationProfile& p) { return read_profile(r, p); }));
    ZELK_CHECK(r.finish());
    return out;
}

std::vector<ActivationProfile> load_profiles(db::Connection& conn) {
    auto profiles = read_profiles(conn);
    return profiles.ok() ? std::move(profiles).value() : std::vector<ActivationProfile>{};
}

Status save_profiles(db::Connection& conn, const std::vector<ActivationProfile>& profiles) {
    std::string text;
    base::JsonWriter w(text);
    w.begin_array();
    for (const auto& p : profiles) write_profile(w, p);
    w.end_array();
    return db::set_setting(conn, kProfilesKey, text);
}

std::string generated_profile_id(const std::vector<ActivationProfile>& profiles,
                                 std::chrono::system_clock::time_point now) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::string base = fmt::format("profile-{}", ms);
    auto taken = [&](const std::string& id) {
        return std::any_of(profiles.begin(), profiles.end(), [&](const auto& p) { return p.id == id; });
    };
    std::string id = base;
    for (int n = 2; taken(id); ++n) id = fmt::format("{}-{}", base, n);
    return id;
}

}  // namespace zelk::activation
