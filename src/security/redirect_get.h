#pragma once
// One GET that follows redirects by hand, so that every URL is checked before it is requested:
// the client itself never follows them. Callers bring their own check.
#include <functional>
#include <string_view>

#include "base/error.h"
#include "security/https_client.h"
#include "security/url.h"

namespace zelk::security {

// Parses a URL (a redirect target against the URL that sent it) and refuses what may not be
// requested.
using UrlCheck = std::function<Result<Url>(std::string_view url, const Url* base)>;

// Requests `url`, then each redirect target, at most `max_redirects` in a row; only the final
// answer's body reaches `sink`. A URL that `check` refuses ends it with the check's error, one
// redirect more with "too many redirects (more than N) from <the URL that sent it>", a failed
// request with the client's error.
Result<HttpResponse> get_following_redirects(std::string_view url, const UrlCheck& check, int max_redirects,
                                             const TimeLimits& limits, const Transport& transport,
                                             const BodySink& sink, const HeadSink& on_head = {});

}  // namespace zelk::security
