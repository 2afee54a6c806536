#pragma once
// The fonts this process has activated during this run, behind their own lock. Every operation
// holds the lock for its own duration only and calls nothing else while holding it.
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "activation/engine.h"

namespace zelk::activation {

struct RegistryEntry {
    ActiveFont font;
    ActivationScope scope = ActivationScope::Process;  // the scope it was registered under
};

class Registry {
public:
    // Replaces an entry of the same id without unloading its font.
    void insert(const std::string& font_id, ActiveFont font, ActivationScope scope);
    std::optional<RegistryEntry> remove(const std::string& font_id);
    bool contains(const std::string& font_id) const;
    // A snapshot in the map's own order.
    std::vector<std::string> active_ids() const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, RegistryEntry> entries_;
};

}  // namespace zelk::activation
