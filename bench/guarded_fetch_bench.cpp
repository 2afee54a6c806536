// A 50 MiB font body through the guarded fetch beside curl writing the same URL to /dev/null,
// both through the local HTTPS rig with the same connect-to and CA, in the same run.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "process_memory.h"
#include "security/guarded_fetch.h"
#include "support/https_rig.h"
#include "support/process.h"

namespace {

constexpr std::uint64_t kBody = zelk::security::kFetchMaxBytes;

void BM_GuardedFetch50MiBVsCurl(benchmark::State& st) {
    auto& rig = zelk::test::shared_rig();
    rig.set({.host = "fonts.gstatic.com", .path = "/bench/50mib.ttf", .stream_bytes = kBody});
    std::string url = zelk::test::HttpsRig::url("fonts.gstatic.com", "/bench/50mib.ttf");
    std::vector<std::string> curl = {"/usr/bin/curl", "-sS", "-o", "/dev/null", "--cacert", rig.ca_file().string()};
    for (const auto& pair : rig.connect_to()) curl.insert(curl.end(), {"--connect-to", pair});
    curl.push_back(url);
    using clock = std::chrono::steady_clock;
    double ours_s = 0, curl_s = 0;
    long peak_growth_kib = 0;
    zelk::security::Transport transport{.connect_to = rig.connect_to(), .ca_file = rig.ca_file().string()};
    for (auto _ : st) {
        zelk::bench::restart_peak_count();
        long rss_before = zelk::bench::status_kib("VmRSS:");
        auto t0 = clock::now();
        auto body = zelk::security::guarded_fetch(url, transport);
        auto t1 = clock::now();
        peak_growth_kib = std::max(peak_growth_kib, zelk::bench::status_kib("VmHWM:") - rss_before);
        if (!body.ok() || body->size() != kBody) {
            st.SkipWithError("guarded fetch failed");
            return;
        }
        body = std::vector<std::uint8_t>{};
        auto t2 = clock::now();
        auto result = zelk::test::run_process(curl);
        auto t3 = clock::now();
        if (result.exit_code != 0) {
            st.SkipWithError(("curl failed: " + result.err).c_str());
            return;
        }
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        curl_s += std::chrono::duration<double>(t3 - t2).count();
    }
    double n = static_cast<double>(st.iterations());
    st.counters["ours_s"] = ours_s / n;
    st.counters["curl_s"] = curl_s / n;
    st.counters["ratio_vs_curl"] = ours_s / curl_s;
    st.counters["peak_MiB"] = static_cast<double>(peak_growth_kib) / 1024.0;
    st.counters["peak_per_body"] = static_cast<double>(peak_growth_kib) * 1024.0 / static_cast<double>(kBody);
}
BENCHMARK(BM_GuardedFetch50MiBVsCurl)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
