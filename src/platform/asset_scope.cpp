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

}  // namespace

void AssetScope::allow_directory(const fs::path& dir, bool recursive) {
    std::lock_guard lock(mutex_);
    grants_.push_back({normalised(dir), recursive, false});
}

void AssetScope::allow_file(const fs::path& file) {
    std::lock_guard lock(mutex_);
    grants_.push_back({normalised(file), false, true});
}

bool AssetScope::is_allowed(const fs::path& path) const {
    fs::path target = normalised(path);
    std::lock_guard lock(mutex_);
    return std::any_of(grants_.begin(), grants_.end(), [&](const Grant& g) {
        if (g.is_file) return target == g.path;
        if (target == g.path) return false;
        if (g.recursive) return within(g.path, target);
        return target.parent_path() == g.path;
    });
}

std::vector<AssetScope::Grant> AssetScope::grants() const {
    std::lock_guard lock(mutex_);
    return grants_;
}

}  // namespace zelk::platform
