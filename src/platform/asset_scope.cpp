#include "platform/asset_scope.h"

#include <algorithm>

namespace zelk::platform {
namespace fs = std::filesystem;
namespace {

fs::path normalised(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    if (ec) abs = p;
    // weakly_canonical resolves links that exist, so a link out of a granted folder is judged
    // by where it really points.
    fs::path canon = fs::weakly_canonical(abs, ec);
    return (ec ? abs : canon).lexically_normal();
}

bool within(const fs::path& dir, const fs::path& path) {
    auto d = dir.begin(), p = path.begin();
    for (; d != dir.end(); ++d, ++p) {
        if (d->empty()) continue;  // trailing separator of the folder
        if (p == path.end() || *d != *p) return false;
    }
    return true;
}

bool covers(const AssetScope::Grant& g, const fs::path& target) {
    if (g.is_file) return target == g.path;
    if (target == g.path) return false;
    if (g.recursive) return within(g.path, target);
    return target.parent_path() == g.path;
}

std::vector<AssetScope::Grant> normalised_all(const std::vector<AssetScope::Grant>& given) {
    std::vector<AssetScope::Grant> out;
    out.reserve(given.size());
    for (const auto& g : given) out.push_back({normalised(g.path), g.recursive, g.is_file});
    return out;
}

}  // namespace

void AssetScope::allow_directory(const fs::path& dir, bool recursive) {
    std::lock_guard lock(mutex_);
    grants_.push_back({normalised(dir), recursive, false});
}

void AssetScope::allow_file(const fs::path& file) {
    std::lock_guard lock(mutex_);
    grants_.push_back({normalised(file), false, true});
}

void AssetScope::set_sources(const std::vector<Grant>& sources) {
    auto fresh = normalised_all(sources);
    std::lock_guard lock(mutex_);
    sources_ = std::move(fresh);
}

void AssetScope::follow_sources(SourceReader reader) {
    std::lock_guard lock(mutex_);
    reader_ = std::move(reader);
}

bool AssetScope::granted(const fs::path& target) const {
    std::lock_guard lock(mutex_);
    auto hit = [&](const Grant& g) { return covers(g, target); };
    return std::any_of(grants_.begin(), grants_.end(), hit) || std::any_of(sources_.begin(), sources_.end(), hit);
}

void AssetScope::reload_sources() const {
    SourceReader reader;
    {
        std::lock_guard lock(mutex_);
        reader = reader_;
    }
    if (!reader) return;
    // Read without the lock: the reader reaches the catalog, which may take a while.
    auto current = reader();
    if (!current) return;
    auto fresh = normalised_all(*current);
    std::lock_guard lock(mutex_);
    sources_ = std::move(fresh);
}

bool AssetScope::is_allowed(const fs::path& path) const {
    fs::path target = normalised(path);
    if (granted(target)) return true;
    reload_sources();
    return granted(target);
}

std::vector<AssetScope::Grant> AssetScope::grants() const {
    std::lock_guard lock(mutex_);
    std::vector<Grant> all = grants_;
    all.insert(all.end(), sources_.begin(), sources_.end());
    return all;
}

}  // namespace zelk::platform
