#pragma once
// Activation profiles: named sets of catalog fonts with the scope to activate them in, kept as
// one JSON array in the settings row "activation-profiles".
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/json.h"
#include "db/db.h"

namespace zelk::activation {

inline constexpr std::string_view kProfilesKey = "activation-profiles";

struct ActivationProfile {
    std::string id;
    std::string name;
    std::vector<std::string> font_ids;  // in the order they are applied; duplicates stay
    std::string scope = "temporary";    // stored as given; text that is no scope applies as temporary

    bool operator==(const ActivationProfile&) const = default;
};

// One profile: an object with the keys id, name, fontIds and the optional scope (other keys
// skipped, a key given twice refused), or an array of those 3 or 4 values in that order.
// Nothing may follow it but whitespace. Failures are serialization errors naming the fault.
Result<ActivationProfile> parse_profile(std::string_view text);
// Compact, keys in the order id, name, fontIds, scope.
std::string profile_text(const ActivationProfile& profile);
Json profile_json(const ActivationProfile& profile);

// The stored list: empty for a missing row; a value that is not one array of valid profiles,
// or a failing query, is an error.
Result<std::vector<ActivationProfile>> read_profiles(db::Connection& conn);
// As read_profiles, with every failure counting as an empty list.
std::vector<ActivationProfile> load_profiles(db::Connection& conn);
// Writes the whole list, replacing the stored one.
Status save_profiles(db::Connection& conn, const std::vector<ActivationProfile>& profiles);

// "profile-" and the milliseconds since 1970 of `now`; a suffix "-2", "-3", … keeps it apart
// from the ids already in `profiles`.
std::string generated_profile_id(const std::vector<ActivationProfile>& profiles,
                                 std::chrono::system_clock::time_point now);

}  // namespace zelk::activation
