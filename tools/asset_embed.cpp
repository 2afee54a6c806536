// Build step: compresses the built front end into a C++ source holding the asset table and
// the script hash sources of its content-security policy.
//   asset_embed FRONTEND_DIR OUTPUT.cpp
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <brotli/encode.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string brotli(const std::string& data) {
    size_t size = BrotliEncoderMaxCompressedSize(data.size());
    std::string out(size ? size : 64, '\0');
    size = out.size();
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                               reinterpret_cast<const uint8_t*>(data.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data()))) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(size);
    return out;
}

std::string sha256_source(const std::string& text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    unsigned char b64[64] = {};
    EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
    return "'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'";
}

// The bodies of the document's inline scripts, exactly as the webview hashes them.
std::vector<std::string> inline_scripts(const std::string& html) {
    std::vector<std::string> out;
    size_t pos = 0;
    while ((pos = html.find("<script", pos)) != std::string::npos) {
        size_t tag_end = html.find('>', pos);
        if (tag_end == std::string::npos) break;
        std::string tag = html.substr(pos, tag_end - pos);
        size_t close = html.find("</script>", tag_end);
        if (close == std::string::npos) break;
        if (tag.find(" src=") == std::string::npos) out.push_back(html.substr(tag_end + 1, close - tag_end - 1));
        pos = close + 9;
    }
    return out;
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string cpp_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: asset_embed FRONTEND_DIR OUTPUT.cpp\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::map<std::string, fs::path> files;  // URL path -> file, sorted by path
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files["/" + fs::relative(e.path(), root).generic_string()] = e.path();
    if (!files.count("/index.html")) {
        std::cerr << "asset_embed: " << root << " holds no index.html\n";
        return 1;
    }

    std::ostringstream blobs, entries, globals, documents;
    std::map<std::string, size_t> blob_of;  // identical files share one blob
    std::vector<std::pair<std::string, std::string>> script_hashes;  // path, source
    size_t raw_total = 0, packed_total = 0;
    for (const auto& [path, file] : files) {
        std::string data = read_file(file);
        raw_total += data.size();
        auto [it, fresh] = blob_of.try_emplace(data, blob_of.size());
        std::string packed = brotli(data);
        if (fresh) {
            packed_total += packed.size();
            blobs << "alignas(16) const unsigned char kBlob" << it->second << "[] = {";
            for (size_t i = 0; i < packed.size(); ++i) {
                if (i % 24 == 0) blobs << "\n";
                blobs << static_cast<unsigned>(static_cast<unsigned char>(packed[i])) << ",";
            }
            blobs << "\n};\n";
        }
        entries << "    {" << cpp_string(path) << ", kBlob" << it->second << ", sizeof(kBlob" << it->second << ")},\n";
        if (path.ends_with(".js")) script_hashes.emplace_back(path, sha256_source(data));
        if (path.ends_with(".html")) {
            auto scripts = inline_scripts(data);
            if (!scripts.empty()) {
                std::string name = "kDoc" + std::to_string(std::distance(files.begin(), files.find(path)));
                documents << "const zelk::shell::CspHashSource " << name << "[] = {\n";
                for (const auto& s : scripts)
                    documents << "    {zelk::shell::CspHashSource::Kind::Script, " << cpp_string(sha256_source(s)) << "},\n";
                documents << "};\n";
                globals << "    {" << cpp_string(path) << ", " << name << "},\n";
            }
        }
    }
    std::stable_sort(script_hashes.begin(), script_hashes.end(),
                     [](const auto& a, const auto& b) { return lower(a.first) < lower(b.first); });

    std::ofstream out(argv[2], std::ios::binary);
    out << "// Generated by asset_embed from the built front end. Do not edit.\n"
        << "#include \"shell/embedded_assets.h\"\n\nnamespace {\n\n"
        << blobs.str() << "\nconst zelk::shell::AssetEntry kAssets[] = {\n" << entries.str() << "};\n\n"
        << "const zelk::shell::CspHashSource kGlobal[] = {\n";
    for (const auto& [path, source] : script_hashes)
        out << "    {zelk::shell::CspHashSource::Kind::Script, " << cpp_string(source) << "},  // " << path << "\n";
    out << "};\n\n" << documents.str() << "\nconst zelk::shell::DocumentHashes kDocuments[] = {\n" << globals.str()
        << "};\n\n}  // namespace\n\nnamespace zelk::shell {\n\n"
        << "const AssetTable& embedded_assets() {\n"
        << "    static const AssetTable table{kAssets, kGlobal, kDocuments};\n    return table;\n}\n\n"
        << "}  // namespace zelk::shell\n";
    std::cout << "asset_embed: " << files.size() << " files, " << raw_total << " bytes, " << packed_total
              << " compressed\n";
    return out ? 0 : 1;
}
