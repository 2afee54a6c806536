// identify_font of a 10 MiB image as the window sends it: the message text carries the image's
// bytes as a list of numbers (about 40 MB) and is read the way the bridge reads it, then the
// command posts the file to the local rig. Beside it, curl posts the same file to the same route
// with the same key, connect-to and CA, in the same run.
#include <chrono>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "base/bounded_json.h"
#include "process_memory.h"
#include "security/service_hosts.h"
#include "support/files.h"
#include "support/https_rig.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

constexpr std::size_t kImageBytes = 10 * 1024 * 1024;
constexpr const char* kKey = "bench-key";
constexpr const char* kRoute = "/v1/identify";

std::string random_image() {
    std::string bytes(kImageBytes, '\0');
    std::mt19937 gen(7);
    for (auto& b : bytes) b = static_cast<char>(gen() & 0xFF);
    bytes.replace(0, 8, "\x89PNG\r\n\x1a\n", 8);
    return bytes;
}

// {"cmd":"identify_font","args":{"imagePath":...,"apiKey":...,"imageBytes":[137,80,...]}}
std::string message_text(const std::string& path, const std::string& bytes) {
    std::string text = zelk::Json{{"cmd", "identify_font"}, {"args", {{"imagePath", path}, {"apiKey", kKey}}}}.dump();
    text.resize(text.size() - 2);
    text.reserve(text.size() + bytes.size() * 4 + 32);
    text += ",\"imageBytes\":[";
    for (unsigned char b : bytes) {
        text += std::to_string(b);
        text += ',';
    }
    text.back() = ']';
    text += "}}";
    return text;
}

void BM_IdentifyFont10MiBMessageVsCurl(benchmark::State& st) {
    auto& rig = zelk::test::shared_rig();
    const std::string host(zelk::security::host_of(zelk::security::Service::FontIdentificationApi));
    rig.set({.host = host, .path = kRoute, .body = R"({"matches":[{"font":"Inter","confidence":0.8}]})"});
    zelk::test::TempDir dir;
    const auto image = dir / "shot.png";
    zelk::test::write_file(image, random_image());

    auto state = zelk::app::make_headless_state(dir / "data", nullptr);
    if (!state.ok()) {
        st.SkipWithError(state.error().display().c_str());
        return;
    }
    state->app.transport = {.connect_to = rig.connect_to(), .ca_file = rig.ca_file().string()};
    auto dispatcher = zelk::app::build_dispatcher();
    std::vector<std::string> curl = {"/usr/bin/curl", "-sS", "-o", "/dev/null", "--fail", "--cacert",
                                     rig.ca_file().string(), "-H", std::string("Authorization: Bearer ") + kKey,
                                     "-H", "Content-Type: application/octet-stream", "--data-binary",
                                     "@" + image.string()};
    for (const auto& pair : rig.connect_to()) curl.insert(curl.end(), {"--connect-to", pair});
    curl.push_back(zelk::test::HttpsRig::url(host, kRoute));

    const long rss_without_text = zelk::bench::status_kib("VmRSS:");
    const std::string text = message_text(image.string(), zelk::test::read_all(image));
    using clock = std::chrono::steady_clock;
    double ours_s = 0, curl_s = 0;
    long peak_kib = 0, curl_peak_kib = 0;
    for (auto _ : st) {
        zelk::bench::restart_peak_count();
        auto t0 = clock::now();
        auto message = zelk::base::parse_json_bounded<zelk::Json>(text, zelk::base::kMaxJsonDepth, "imageBytes");
        auto reply = message.ok() ? dispatcher.invoke("identify_font", (*message)["args"], *state)
                                  : zelk::commands::Reply{};
        auto t1 = clock::now();
        peak_kib = std::max(peak_kib, zelk::bench::status_kib("VmHWM:") - rss_without_text);
        if (!reply.ok || zelk::Json::parse(reply.json).size() != 1) {
            st.SkipWithError(("identify_font failed: " + reply.error_text).c_str());
            return;
        }
        auto t2 = clock::now();
        auto result = zelk::test::run_process(curl);
        auto t3 = clock::now();
        if (result.exit_code != 0) {
            st.SkipWithError(("curl failed: " + result.err).c_str());
            return;
        }
        curl_peak_kib = std::max(curl_peak_kib, result.peak_rss_kb);
        ours_s += std::chrono::duration<double>(t1 - t0).count();
        curl_s += std::chrono::duration<double>(t3 - t2).count();
    }
    if (rig.stats(host, kRoute).last_headers["content-length"] != std::to_string(kImageBytes)) {
        st.SkipWithError("the rig did not receive the whole image");
        return;
    }
    double n = static_cast<double>(st.iterations());
    st.counters["ours_s"] = ours_s / n;
    st.counters["curl_s"] = curl_s / n;
    st.counters["ratio_vs_curl"] = ours_s / curl_s;
    st.counters["message_MB"] = static_cast<double>(text.size()) / 1e6;
    // With the message text itself, as the bridge holds it throughout the call.
    st.counters["peak_MB"] = static_cast<double>(peak_kib) * 1024.0 / 1e6;
    st.counters["peak_per_message"] = static_cast<double>(peak_kib) * 1024.0 / static_cast<double>(text.size());
    st.counters["curl_peak_MB"] = static_cast<double>(curl_peak_kib) * 1024.0 / 1e6;
}
BENCHMARK(BM_IdentifyFont10MiBMessageVsCurl)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
