#pragma once
// The front end compiled into the executable: brotli-compressed files keyed by URL path, and
// the script hash sources the content-security policy needs.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelk::shell {

struct CspHashSource {
    enum class Kind { Script, Style };
    Kind kind = Kind::Script;
    std::string_view source;  // 'sha256-<base64>'
};

struct AssetEntry {
    std::string_view path;  // absolute URL path, "/index.html"
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

struct DocumentHashes {
    std::string_view path;
    std::span<const CspHashSource> sources;
};

struct AssetTable {
    std::span<const AssetEntry> assets;  // sorted by path
    std::span<const CspHashSource> global_hashes;
    std::span<const DocumentHashes> document_hashes;

    // The decompressed file; nothing for a missing path or data that does not decompress.
    std::optional<std::string> get(std::string_view path) const;
    // The document's own hash sources first, then the global ones.
    std::vector<CspHashSource> hash_sources(std::string_view document_path) const;
};

// What the app origin serves for a request path after the fallback chain.
struct ResolvedAsset {
    std::string path;  // the asset actually served
    std::string bytes;
};

// Exact path, then path + ".html", then path + "/index.html", then "/index.html"; each step
// taken is logged. Nothing only when even "/index.html" is missing.
std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view path);

std::string_view content_type_for(std::string_view path);

// Brotli stream decoder; nothing for data that is not a complete, valid stream.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size);

}  // namespace zelk::shell
