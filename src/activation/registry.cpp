#include "activation/registry.h"

namespace zelk::activation {

void Registry::insert(const std::string& font_id, ActiveFont font, ActivationScope scope) {
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(font_id, RegistryEntry{std::move(font), scope});
}

std::optional<RegistryEntry> Registry::remove(const std::string& font_id) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(font_id);
    if (it == entries_.end()) return std::nullopt;
    RegistryEntry entry = std::move(it->second);
    entries_.erase(it);
    return entry;
}

bool Registry::contains(const std::string& font_id) const {
    std::lock_guard lock(mutex_);
    return entries_.count(font_id) != 0;
}

std::vector<std::string> Registry::active_ids() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> ids;
    ids.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) ids.push_back(id);
    return ids;
}

}  // namespace zelk::activation
