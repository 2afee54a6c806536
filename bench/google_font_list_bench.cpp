// The Google font list read fresh from a 2,000-family metadata body on the local HTTPS rig,
// beside curl fetching the same URL (same connect-to and CA) piped to jq -c, in the same run.
// ratio_vs_curl_jq is our time over theirs.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "marketplace/google_fonts/font_list.h"
#include "support/https_rig.h"
#include "support/process.h"

namespace {

std::string metadata_body() {
    std::string body;
    for (int i = 0; i < 2000; ++i) {
        body += fmt::format(
            R"({{"family":"Family {}","displayName":null,"category":"{}","subsets":["menu","latin","latin-ext"],)"
            R"("weights":[100,200,300,400,500,600,700,800,900],"styles":[0,1],"popularity":{},"dateAdded":"2020-01-01",)"
            R"("designers":["Designer {}"],"axes":[{{"tag":"wght","min":100.0,"max":900.0}}]}})"
            "\n",
            i, i % 2 ? "Sans Serif" : "Serif", i, i);
    }
    return body;
}

void BM_GoogleFontListVsCurlJq(benchmark::State& st) {
    auto& rig = zelk::test::shared_rig();
    rig.set({.host = "fonts.google.com", .path = "/metadata/fonts", .body = metadata_body()});
    std::string url = zelk::test::HttpsRig::url("fonts.google.com", "/metadata/fonts");
    std::string curl = "/usr/bin/curl -sS --cacert '" + rig.ca_file().string() + "'";
    for (const auto& pair : rig.connect_to()) curl += " --connect-to " + pair;
    std::string pipeline = curl + " '" + url + "' | /usr/bin/jq -c . > /dev/null";
    zelk::security::Transport transport{.connect_to = rig.connect_to(), .ca_file = rig.ca_file().string()};
    zelk::marketplace::google_fonts::GoogleListCache cache;
    using clock = std::chrono::steady_clock;
    double ours_s = 0, peer_s = 0;
    for (auto _ : st) {
        auto t0 = clock::now();
        auto list = zelk::marketplace::google_fonts::google_font_list(true, transport, cache);
        auto t1 = clock::now();
        auto peer = zelk::test::run_process({"/bin/bash", "-c", "set -o pipefail; " + pipeline});
        auto t2 = clock::now();
        if (list.source != "google-metadata" || list.fonts.size() != 2000) {
            st.SkipWithError(("the list came from " + list.source).c_str());
            return;
        }
        if (peer.exit_code != 0) {
            st.SkipWithError(("curl | jq failed: " + peer.err).c_str());
            return;
        }
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        peer_s += std::chrono::duration<double>(t2 - t1).count();
    }
    double n = static_cast<double>(st.iterations());
    st.counters["ours_ms"] = ours_s / n * 1e3;
    st.counters["curl_jq_ms"] = peer_s / n * 1e3;
    st.counters["ratio_vs_curl_jq"] = ours_s / peer_s;
}
BENCHMARK(BM_GoogleFontListVsCurlJq)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
