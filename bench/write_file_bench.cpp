// The native half of saving a 4 MiB export, beside cp of the same bytes, in the same run and taking
// turns: the bytes as the window receives them (the upload's body read into the shell's store,
// the command's message text parsed, the upload claimed, the command run), and, for comparison,
// the same message carrying the bytes as base64 text and as the older list of byte numbers.
// Beside them the peak memory zelk-cli needs for the base64 message read from standard input,
// over one with an empty file, as a multiple of the file's size. The whole path from the page,
// the bridge included, is timed by bench/save_export.py.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "base/bounded_json.h"
#include "shell/handoff_store.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = std::size_t{4} << 20;

std::vector<std::uint8_t> random_bytes(std::size_t n) {
    std::mt19937_64 random(7);
    std::vector<std::uint8_t> out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(random());
    return out;
}

std::string base64(const std::vector<std::uint8_t>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string message(const fs::path& target, const std::vector<std::uint8_t>& bytes, bool as_numbers) {
    zelk::Json data = as_numbers ? zelk::Json(bytes) : zelk::Json(base64(bytes));
    return zelk::Json{{"path", target.string()}, {"data", std::move(data)}}.dump();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

double seconds(clock_type::time_point a, clock_type::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_WriteFile4MiBVsCp(benchmark::State& st) {
    zelk::test::TempDir dir;
    auto state = zelk::app::make_headless_state(dir.path(), nullptr).value();
    const auto dispatcher = zelk::app::build_dispatcher();
    const auto bytes = random_bytes(kFileBytes);
    const fs::path source = dir / "source.bin";
    write_text(source, std::string(bytes.begin(), bytes.end()));
    const std::string as_text = message(dir / "ours.bin", bytes, false);
    const std::string as_numbers = message(dir / "ours-numbers.bin", bytes, true);
    const std::vector<std::string> cp{"/bin/cp", source.string(), (dir / "peer.bin").string()};

    zelk::shell::UploadStore uploads(std::chrono::minutes(1), std::size_t{1} << 30);
    const std::string token = zelk::shell::new_handoff_token();
    const std::string as_upload =
        zelk::Json{{"path", (dir / "ours-upload.bin").string()}, {"data", {{zelk::shell::kUploadMember, token}}}}.dump();
    auto run_upload = [&] {
        // The body as the shell reads it out of the request: one copy into its own buffer.
        std::vector<std::uint8_t> body(bytes.size());
        std::copy(bytes.begin(), bytes.end(), body.begin());
        if (!uploads.put_as(token, std::move(body))) return std::string("the upload was refused");
        auto payload = zelk::base::parse_command_payload(as_upload);
        if (!payload.ok()) return std::string("payload does not parse");
        if (auto claimed = zelk::shell::claim_uploads(uploads, payload.value()); !claimed.ok())
            return claimed.error().display();
        auto reply = dispatcher.invoke("write_file", payload.value(), state);
        return reply.ok ? std::string() : reply.error_text;
    };
    auto run = [&](const std::string& text) {
        auto payload = zelk::base::parse_command_payload(text);
        if (!payload.ok()) return std::string("payload does not parse");
        auto reply = dispatcher.invoke("write_file", payload.value(), state);
        return reply.ok ? std::string() : reply.error_text;
    };
    double ours_s = 0, text_s = 0, numbers_s = 0, peer_s = 0;
    for (auto _ : st) {
        auto t0 = clock_type::now();
        auto failed = run_upload();
        auto t1 = clock_type::now();
        auto peer = zelk::test::run_process(cp);
        auto t2 = clock_type::now();
        failed += run(as_text);
        auto t3 = clock_type::now();
        failed += run(as_numbers);
        auto t4 = clock_type::now();
        if (!failed.empty()) st.SkipWithError(failed.c_str());
        if (peer.exit_code != 0) st.SkipWithError(peer.err.c_str());
        ours_s += seconds(t0, t1);
        peer_s += seconds(t1, t2);
        text_s += seconds(t2, t3);
        numbers_s += seconds(t3, t4);
    }
    for (const char* name : {"ours-upload.bin", "ours.bin", "ours-numbers.bin"})
        if (fs::file_size(dir / name) != kFileBytes) st.SkipWithError("a saved file has another size");

    // Memory: the same message through zelk-cli, over one that saves an empty file.
    const fs::path big = dir / "message.json", small = dir / "empty.json";
    write_text(big, as_text);
    write_text(small, message(dir / "empty.bin", {}, false));
    auto peak = [&](const fs::path& input) {
        auto r = zelk::test::run_process({ZELK_CLI_PATH, "--data-dir", (dir / "cli").string(), "invoke", "write_file", "-"},
                                         {}, input.string());
        return r.exit_code == 0 ? r.peak_rss_kb : -1;
    };
    const long big_kb = peak(big), small_kb = peak(small);
    if (big_kb < 0 || small_kb < 0) st.SkipWithError("zelk-cli write_file failed");

    const double n = static_cast<double>(st.iterations());
    st.counters["file_MiB"] = static_cast<double>(kFileBytes) / (1 << 20);
    st.counters["write_file_ms"] = ours_s / n * 1e3;
    st.counters["cp_ms"] = peer_s / n * 1e3;
    st.counters["ratio_vs_cp"] = ours_s / peer_s;
    st.counters["base64_ms"] = text_s / n * 1e3;
    st.counters["byte_list_ms"] = numbers_s / n * 1e3;
    st.counters["cli_base64_memory_x_file"] = static_cast<double>(big_kb - small_kb) * 1024.0 / static_cast<double>(kFileBytes);
}
BENCHMARK(BM_WriteFile4MiBVsCp)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
