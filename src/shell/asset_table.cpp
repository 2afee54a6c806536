/*
 * Looks up files embedded as brotli streams and decompresses them on request. `resolve_asset`
 * tries the requested path and then its fallbacks through `AssetTable::get`, which searches the
 * sorted table and unpacks the match; nothing is cached, so each successful lookup decompresses
 * again. The table only views its data, which has to outlive it.
 */
#include "shell/asset_table.h"

#include <algorithm>
#include <array>

#include <brotli/decode.h>

#include "base/identity.h"
#include "base/logging.h"

namespace zelk::shell {

std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size) {
    BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (!state) return std::nullopt;
    std::string out;
    out.reserve(size);
    std::array<unsigned char, 16384> chunk{};
    const uint8_t* next_in = data;
    size_t avail_in = size;
    // This starting value only lets the loop begin. All input is offered at once, so a truncated
    // stream ends the loop asking for more input and is refused below.
    BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
    while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
        uint8_t* next_out = chunk.data();
        size_t avail_out = chunk.size();
        result = BrotliDecoderDecompressStream(state, &avail_in, &next_in, &avail_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - avail_out);
    }
    // Released before the result is judged, so success and failure both free the decoder.
    BrotliDecoderDestroyInstance(state);
    if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
    return out;
}

std::optional<std::string> AssetTable::get(std::string_view path) const {
    // Binary search: an entry out of byte order in the table could be missed although it is
    // present.
    auto it = std::lower_bound(assets.begin(), assets.end(), path,
                               [](const AssetEntry& e, std::string_view p) { return e.path < p; });
    if (it == assets.end() || it->path != path) return std::nullopt;
    return brotli_decompress(it->data, it->size);
}

std::vector<CspHashSource> AssetTable::hash_sources(std::string_view document_path) const {
    std::vector<CspHashSource> out;
    for (const auto& doc : document_hashes)
        if (doc.path == document_path) out.insert(out.end(), doc.sources.begin(), doc.sources.end());
    out.insert(out.end(), global_hashes.begin(), global_hashes.end());
    return out;
}

// "/about" tries "/about", "/about.html", "/about/index.html" and "/index.html" in turn, so an
// unknown path still gets the start page. An entry that fails to decompress is passed over like a
// missing one. The returned path is the asset found, so its extension matches the bytes.
std::optional<ResolvedAsset> resolve_asset(const AssetTable& table, std::string_view path) {
    if (auto bytes = table.get(path)) return ResolvedAsset{std::string(path), std::move(*bytes)};
    std::string base(path);
    // A folder path names its index directly; "/" is the usual first request.
    std::vector<std::string> candidates;
    if (!base.empty() && base.back() == '/') {
        candidates.push_back(base + "index.html");
    } else {
        candidates.push_back(base + ".html");
        candidates.push_back(base + "/index.html");
    }
    for (const auto& candidate : candidates) {
        base::log_info(base::kAppTarget, "asset {} not found; fallback to {}", path, candidate);
        if (auto bytes = table.get(candidate)) return ResolvedAsset{candidate, std::move(*bytes)};
    }
    base::log_info(base::kAppTarget, "asset {} not found; fallback to index.html", path);
    if (auto bytes = table.get("/index.html")) return ResolvedAsset{"/index.html", std::move(*bytes)};
    return std::nullopt;
}

std::string_view content_type_for(std::string_view path) {
    struct Type {
        std::string_view ext, mime;
    };
    // The array size has to equal the number of entries: a spare one would have an empty
    // extension, which matches every path. Each extension includes its dot, so "a.mjs" does not
    // match ".js" and the order does not matter.
    static constexpr std::array<Type, 16> kTypes = {{
        {".html", "text/html"},       {".js", "text/javascript"},    {".mjs", "text/javascript"},
        {".css", "text/css"},         {".json", "application/json"}, {".png", "image/png"},
        {".svg", "image/svg+xml"},    {".ico", "image/x-icon"},      {".jpg", "image/jpeg"},
        {".webp", "image/webp"},      {".woff2", "font/woff2"},      {".woff", "font/woff"},
        {".ttf", "font/ttf"},         {".otf", "font/otf"},          {".txt", "text/plain"},
        {".wasm", "application/wasm"},
    }};
    for (const auto& t : kTypes)
        if (path.size() >= t.ext.size() && path.substr(path.size() - t.ext.size()) == t.ext) return t.mime;
    return "application/octet-stream";
}

}  // namespace zelk::shell
