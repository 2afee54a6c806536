/*
 * Turns the configured policy and an HTML document into the pair served for one response.
 * complete_document splits the policy into directives, swaps each nonce placeholder in the HTML
 * for a new number, adds those numbers and the matching asset hashes to script-src and style-src,
 * and joins the directives again. The numbers in the HTML and in the policy have to agree, so both
 * results must be sent together.
 */
#include "shell/csp.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace zelk::shell {
namespace {

struct Directive {
    std::string name;
    std::vector<std::string> sources;
};

// Pieces without a word are dropped, so "a b;; c" gives two directives and an empty policy gives
// none. After the last piece start becomes size + 1, which ends the loop.
std::vector<Directive> parse_policy(std::string_view policy) {
    std::vector<Directive> out;
    size_t start = 0;
    while (start <= policy.size()) {
        size_t end = policy.find(';', start);
        if (end == std::string_view::npos) end = policy.size();
        std::istringstream words{std::string(policy.substr(start, end - start))};
        Directive d;
        if (words >> d.name) {
            for (std::string w; words >> w;) d.sources.push_back(w);
            out.push_back(std::move(d));
        }
        start = end + 1;
    }
    return out;
}

std::string join_policy(const std::vector<Directive>& directives) {
    std::string out;
    for (const auto& d : directives) {
        if (!out.empty()) out += "; ";
        out += d.name;
        for (const auto& s : d.sources) out += " " + s;
    }
    return out;
}

// Edits html in place and returns the numbers in document order, one for each occurrence. The
// placeholder must not be empty, or the search would match without end.
std::vector<std::uint64_t> replace_nonces(std::string& html, std::string_view placeholder,
                                          const std::function<std::uint64_t()>& next_nonce) {
    std::vector<std::uint64_t> nonces;
    for (size_t pos = html.find(placeholder); pos != std::string::npos;
         pos = html.find(placeholder, pos)) {
        nonces.push_back(next_nonce());
        auto text = std::to_string(nonces.back());
        html.replace(pos, placeholder.size(), text);
        pos += text.size();
    }
    return nonces;
}

void extend_directive(std::vector<Directive>& directives, std::string_view name,
                      const std::vector<std::uint64_t>& nonces, const std::vector<std::string>& hashes) {
    // With nothing to add the directive stays untouched: a nonce or hash makes browsers ignore
    // 'unsafe-inline' beside it, and a newly made directive would replace the default-src
    // fallback.
    if (nonces.empty() && hashes.empty()) return;
    auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
    if (it == directives.end()) {
        directives.push_back({std::string(name), {}});
        // push_back may have moved the vector's storage, so the iterator is taken anew.
        it = directives.end() - 1;
    }
    if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end())
        it->sources.insert(it->sources.begin(), "'self'");
    for (auto n : nonces) it->sources.push_back("'nonce-" + std::to_string(n) + "'");
    // Hashes go in as they are, so each must already carry its quotes, unlike the nonces, where 42
    // becomes 'nonce-42'.
    for (const auto& h : hashes) it->sources.push_back(h);
}

}  // namespace

CompletedDocument complete_document(std::string html, std::string_view policy,
                                    const std::vector<CspHashSource>& hashes,
                                    const std::function<std::uint64_t()>& next_nonce) {
    auto directives = parse_policy(policy);
    std::vector<std::string> script_hashes, style_hashes;
    for (const auto& h : hashes)
        (h.kind == CspHashSource::Kind::Script ? script_hashes : style_hashes).emplace_back(h.source);
    auto script_nonces = replace_nonces(html, kScriptNoncePlaceholder, next_nonce);
    auto style_nonces = replace_nonces(html, kStyleNoncePlaceholder, next_nonce);
    extend_directive(directives, "script-src", script_nonces, script_hashes);
    extend_directive(directives, "style-src", style_nonces, style_hashes);
    return {std::move(html), join_policy(directives)};
}

// Each thread seeds its own engine on its first call, so concurrent calls need no lock.
std::uint64_t random_nonce() {
    thread_local std::mt19937_64 engine{[] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }()};
    return engine();
}

}  // namespace zelk::shell
