#pragma once
// Bodies parked between the page and the native side under one-time tokens: large replies the
// page fetches instead of receiving them through the message bridge, and file bytes the page
// uploads before the command that uses them. Each is taken once, and forgotten when unclaimed
// past its time. Safe to use from any thread.
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.h"
#include "base/json.h"

namespace zelk::shell {

// 32 lower-case hexadecimal characters: 128 random bits.
std::string new_handoff_token();
bool is_handoff_token(std::string_view text);

template <typename Body>
class HandoffStore {
public:
    using Clock = std::chrono::steady_clock;

    // `max_bytes` bounds what all unclaimed bodies hold together.
    HandoffStore(Clock::duration lifetime, std::size_t max_bytes) : lifetime_(lifetime), max_bytes_(max_bytes) {}

    // Keeps `body` under a fresh token. Nothing when it does not fit beside what is held.
    std::optional<std::string> put(Body body, Clock::time_point now = Clock::now()) {
        std::string token = new_handoff_token();
        if (!put_as(token, std::move(body), now)) return std::nullopt;
        return token;
    }

    // Keeps `body` under a token the page chose. False for a malformed or taken token, or when
    // the body does not fit.
    bool put_as(const std::string& token, Body body, Clock::time_point now = Clock::now()) {
        if (!is_handoff_token(token)) return false;
        std::lock_guard lock(mutex_);
        drop_expired(now);
        if (body.size() > max_bytes_ - held_ || entries_.contains(token)) return false;
        held_ += body.size();
        entries_.emplace(token, Entry{std::move(body), now + lifetime_});
        return true;
    }

    // The body, once: a second take, or one after its time, finds nothing.
    std::optional<Body> take(std::string_view token, Clock::time_point now = Clock::now()) {
        std::lock_guard lock(mutex_);
        drop_expired(now);
        auto it = entries_.find(std::string(token));
        if (it == entries_.end()) return std::nullopt;
        Body body = std::move(it->second.body);
        held_ -= body.size();
        entries_.erase(it);
        return body;
    }

    std::size_t held_bytes() const {
        std::lock_guard lock(mutex_);
        return held_;
    }

private:
    struct Entry {
        Body body;
        Clock::time_point expires;
    };

    void drop_expired(Clock::time_point now) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.expires > now) {
                ++it;
                continue;
            }
            held_ -= it->second.body.size();
            it = entries_.erase(it);
        }
    }

    const Clock::duration lifetime_;
    const std::size_t max_bytes_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::size_t held_ = 0;
};

using ReplyStore = HandoffStore<std::string>;
using UploadStore = HandoffStore<std::vector<std::uint8_t>>;

// The member name of an argument that stands for uploaded bytes: {"$upload": "<token>"}.
inline constexpr std::string_view kUploadMember = "$upload";

// Each top-level argument that stands for uploaded bytes becomes those bytes, as a binary
// value. Fails naming the argument whose bytes are not there (already used, or expired).
Status claim_uploads(UploadStore& uploads, Json& args);

}  // namespace zelk::shell
