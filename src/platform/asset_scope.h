#pragma once
// The folders and files whose contents the webview may load through the asset protocol.
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace zelk::platform {

class AssetScope {
public:
    struct Grant {
        std::filesystem::path path;
        bool recursive = false;
        bool is_file = false;
    };
    // The catalog's source folders as they are now; nullopt when they cannot be read.
    using SourceReader = std::function<std::optional<std::vector<Grant>>()>;

    // recursive: the whole subtree; otherwise the folder's direct entries only.
    void allow_directory(const std::filesystem::path& dir, bool recursive);
    void allow_file(const std::filesystem::path& file);
    // Replaces the source-folder grants as a whole, so a removed source leaves the scope; the
    // other grants stay.
    void set_sources(const std::vector<Grant>& sources);
    // Another process may add a source while the window runs: a path outside every grant reloads
    // the sources through `reader` once before it is refused.
    void follow_sources(SourceReader reader);
    // True when `path` (made absolute and normalised, `..` resolved) lies within a grant.
    bool is_allowed(const std::filesystem::path& path) const;

    std::vector<Grant> grants() const;

private:
    bool granted(const std::filesystem::path& target) const;
    void reload_sources() const;

    mutable std::mutex mutex_;
    std::vector<Grant> grants_;
    mutable std::vector<Grant> sources_;
    SourceReader reader_;
};

}  // namespace zelk::platform
