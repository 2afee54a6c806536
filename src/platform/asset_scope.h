#pragma once
// The folders and files whose contents the webview may load through the asset protocol.
#include <filesystem>
#include <mutex>
#include <vector>

namespace zelk::platform {

class AssetScope {
public:
    // recursive: the whole subtree; otherwise the folder's direct entries only.
    void allow_directory(const std::filesystem::path& dir, bool recursive);
    void allow_file(const std::filesystem::path& file);
    // True when `path` (made absolute and normalised, `..` resolved) lies within a grant.
    bool is_allowed(const std::filesystem::path& path) const;

    struct Grant {
        std::filesystem::path path;
        bool recursive = false;
        bool is_file = false;
    };
    std::vector<Grant> grants() const;

private:
    mutable std::mutex mutex_;
    std::vector<Grant> grants_;
};

}  // namespace zelk::platform
