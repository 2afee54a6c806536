/*
 * Looks up Brotli-compressed files by path, picks a fallback when a path has none, and lists the
 * script hashes that belong to a document. Most tests build a small table with Fixture, which
 * compresses its texts through compress, and some then damage an entry to see how lookups and
 * fallbacks react. The last test runs against the table built into the program and recomputes the
 * hashes of the inline scripts from the page itself.
 */
#include "shell/asset_table.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <map>

#include "shell/embedded_assets.h"
#include "support/text_scan.h"

namespace zelk::shell {
namespace {

std::vector<unsigned char> compress(const std::string& text) {
    size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 16;
    std::vector<unsigned char> out(size);
    // The size goes in as the capacity of the buffer and comes back as the number of bytes
    // written, hence the resize afterwards.
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                      reinterpret_cast<const uint8_t*>(text.data()), &size, out.data()));
    out.resize(size);
    return out;
}

// A small table as the build step lays it out: sorted paths, compressed blobs.
struct Fixture {
    std::map<std::string, std::vector<unsigned char>> blobs;
    std::vector<AssetEntry> entries;
    std::vector<CspHashSource> global{{CspHashSource::Kind::Script, "'sha256-global'"}};
    std::vector<CspHashSource> index_own{{CspHashSource::Kind::Script, "'sha256-inline'"}};
    std::vector<DocumentHashes> docs;
    AssetTable table;

    explicit Fixture(const std::map<std::string, std::string>& files) {
        for (const auto& [path, text] : files) blobs[path] = compress(text);
        for (const auto& [path, blob] : blobs) entries.push_back({path, blob.data(), blob.size()});
        // Only the index page has hashes of its own; other documents get just the global ones.
        docs.push_back({"/index.html", index_own});
        table = {entries, global, docs};
    }
};

const std::map<std::string, std::string> kFiles = {
    {"/index.html", "<html>index</html>"},
    {"/about.html", "about"},
    {"/docs/index.html", "docs"},
    {"/app.js", "console.log(1)"},
    {"/empty.txt", ""},
};

TEST(AssetTable, GetDecompressesExactPathsOnly) {
    Fixture f(kFiles);
    EXPECT_EQ(f.table.get("/index.html"), "<html>index</html>");
    // An empty file gives an empty text, which differs from the missing value that an unknown path
    // gives.
    EXPECT_EQ(f.table.get("/empty.txt"), "");
    EXPECT_EQ(f.table.get("/app.js"), "console.log(1)");
    EXPECT_EQ(f.table.get("/APP.js"), std::nullopt);
    EXPECT_EQ(f.table.get("/missing"), std::nullopt);
    EXPECT_EQ(f.table.get(""), std::nullopt);
}

TEST(AssetTable, CorruptDataGivesNothing) {
    Fixture f(kFiles);
    static const unsigned char junk[] = {0xff, 0xfe, 0x00, 0x13, 0x37};
    f.entries[0].data = junk;
    f.entries[0].size = sizeof junk;
    // The table was filled before the entry was changed, so the changed entries are handed to it
    // again.
    f.table.assets = f.entries;
    EXPECT_EQ(f.table.get(f.entries[0].path), std::nullopt);
    // A truncated stream is as bad as garbage.
    auto whole = compress(std::string(5000, 'x'));
    EXPECT_EQ(brotli_decompress(whole.data(), whole.size() / 2), std::nullopt);
    EXPECT_EQ(brotli_decompress(whole.data(), whole.size()), std::string(5000, 'x'));
}

TEST(AssetTable, FallbackChain) {
    Fixture f(kFiles);
    // The path is tried as it stands, then with .html, then as a directory with an index page, and
    // last comes the main index. So "/about" finds "/about.html", while "/app.js.map", which has
    // no file, gets the main index rather than an error.
    struct Case {
        std::string request, served;
    } cases[] = {
        {"/app.js", "/app.js"},
        {"/about", "/about.html"},
        {"/docs", "/docs/index.html"},
        {"/docs/", "/docs/index.html"},
        {"/", "/index.html"},
        {"/library/route", "/index.html"},
        {"/app.js.map", "/index.html"},
    };
    for (const auto& c : cases) {
        auto r = resolve_asset(f.table, c.request);
        ASSERT_TRUE(r) << c.request;
        EXPECT_EQ(r->path, c.served) << c.request;
        EXPECT_EQ(r->bytes, kFiles.at(c.served)) << c.request;
    }
}

TEST(AssetTable, BrokenAssetFallsBackToIndex) {
    Fixture f(kFiles);
    static const unsigned char junk[] = {1, 2, 3};
    for (auto& e : f.entries)
        if (e.path == "/app.js") e = {e.path, junk, sizeof junk};
    f.table.assets = f.entries;
    // An entry that cannot be decompressed is treated like a missing one, so the search goes on to
    // the index.
    EXPECT_EQ(resolve_asset(f.table, "/app.js")->path, "/index.html");
}

TEST(AssetTable, NoIndexMeansNothing) {
    Fixture f(std::map<std::string, std::string>{{"/a.js", "a"}});
    EXPECT_EQ(resolve_asset(f.table, "/b"), std::nullopt);
}

TEST(AssetTable, HashSourcesPutTheDocumentsOwnFirst) {
    Fixture f(kFiles);
    auto index = f.table.hash_sources("/index.html");
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].source, "'sha256-inline'");
    EXPECT_EQ(index[1].source, "'sha256-global'");
    auto other = f.table.hash_sources("/about.html");
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].source, "'sha256-global'");
}

TEST(AssetTable, ContentTypes) {
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/index.html", "text/html"},        {"/_app/x.js", "text/javascript"}, {"/a.css", "text/css"},
        {"/_app/version.json", "application/json"}, {"/favicon.png", "image/png"}, {"/f.woff2", "font/woff2"},
        {"/f.woff", "font/woff"},            {"/noext", "application/octet-stream"},
    };
    for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

// Builds a hash source as a content security policy writes it: the Base64 text of the SHA-256
// digest, with its prefix, in single quotes.
std::string sha256_source(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    // A digest of 32 bytes becomes 44 Base64 characters and a terminator, which fits in 64.
    unsigned char b64[64] = {};
    EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

TEST(EmbeddedAssets, IndexAndItsInlineScriptHash) {
    const auto& table = embedded_assets();
    auto index = table.get("/index.html");
    ASSERT_TRUE(index);
    // The document's own inline scripts come first, in order.
    const auto inline_scripts = test::all_between(*index, "<script>", "</script>");
    ASSERT_FALSE(inline_scripts.empty());
    auto sources = table.hash_sources("/index.html");
    ASSERT_GE(sources.size(), inline_scripts.size());
    for (size_t i = 0; i < inline_scripts.size(); ++i)
        EXPECT_EQ(sources[i].source, sha256_source(inline_scripts[i])) << "inline script " << i;
    // Two quotes, the 7 characters of the prefix and 44 of Base64 make 53.
    for (const auto& s : sources) EXPECT_EQ(s.source.size(), 53u) << s.source;

    size_t scripts = 0;
    for (const auto& e : table.assets) {
        if (e.path.ends_with(".js")) ++scripts;
        EXPECT_TRUE(table.get(e.path)) << e.path;
    }
    // There is one global hash for each embedded .js file, so the list for the index is these plus
    // one per inline script.
    EXPECT_EQ(table.global_hashes.size(), scripts);
    EXPECT_EQ(sources.size(), scripts + inline_scripts.size());
    // A PNG file starts with a non-ASCII byte followed by these three letters, so this shows that
    // binary data survives decompression.
    EXPECT_EQ(table.get("/favicon.png")->substr(1, 3), "PNG");
}

}  // namespace
}  // namespace zelk::shell
