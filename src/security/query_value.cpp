#include "security/query_value.h"

#include <memory>
#include <new>

#include <curl/curl.h>

namespace zelk::security {
namespace {

struct CurlFree {
    void operator()(char* p) const { curl_free(p); }
};

std::string escaped(std::string_view word) {
    // A length of 0 would make curl measure the text itself, past the end of this word.
    if (word.empty()) return {};
    std::unique_ptr<char, CurlFree> out(curl_easy_escape(nullptr, word.data(), static_cast<int>(word.size())));
    if (!out) throw std::bad_alloc();
    return std::string(out.get());
}

}  // namespace

std::string query_value(std::string_view text) {
    std::string out;
    for (;;) {
        auto space = text.find(' ');
        out += escaped(text.substr(0, space));
        if (space == std::string_view::npos) return out;
        out += '+';
        text.remove_prefix(space + 1);
    }
}

}  // namespace zelk::security
