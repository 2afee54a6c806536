// End-to-end library scan of the installed font corpus (zelk-cli scan_library into a fresh
// catalog, hashing included) against fc-scan over the same files in the same run, taking turns:
// faces per second of both, their ratio, and the scan's peak memory. The scan runs one worker per
// core it may use, so fc-scan runs in as many processes, each over an equal share of the files;
// both inherit this process's cores, so `taskset -c 6,7 zelk_bench ...` pins the two alike.
// ZELK_BENCH_CORPUS names another folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "db/db.h"
#include "db/source_store.h"
#include "index/font_files.h"

namespace {

namespace fs = std::filesystem;

struct ChildRun {
    int exit_code = -1;
    double seconds = 0;
    long peak_rss_kb = 0;
    std::string out;
};

// Runs a program with stderr discarded; the child's own peak memory comes from wait4.
ChildRun run_child(const std::vector<std::string>& argv) {
    int out_pipe[2];
    // Close-on-exec: a child started from another thread must not hold this pipe open.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return {};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 2);
        close(out_pipe[0]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out_pipe[1]);
    ChildRun run;
    char buf[65536];
    for (ssize_t n; (n = read(out_pipe[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        run.out.append(buf, static_cast<size_t>(n));
    }
    close(out_pipe[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peak_rss_kb = usage.ru_maxrss;
    return run;
}

fs::path corpus_dir() {
    const char* env = std::getenv("ZELK_BENCH_CORPUS");
    return env && *env ? fs::path(env) : fs::path("/usr/share/fonts");
}

// Both tools then read from the page cache, not the disk.
void warm_cache(const std::vector<fs::path>& files) {
    std::vector<char> buf(1 << 20);
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        while (in.read(buf.data(), static_cast<std::streamsize>(buf.size()))) {
        }
    }
}

// fc-scan lists named instances of variable fonts as extra patterns (index >= 0x10000) and may
// list a face more than once; only distinct faces are counted.
struct FcScanRun {
    double seconds = 0;
    std::uint64_t faces = 0;
    bool ok = true;
};

// The cores this process may run on, as the scan's thread pool counts them.
int usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, CPU_COUNT(&set));
}

// One fc-scan process per core at a time, each over every `processes`-th file.
FcScanRun run_fc_scan(const std::vector<fs::path>& files, int processes) {
    constexpr size_t kBatch = 1000;  // keeps the command line short
    std::vector<std::vector<ChildRun>> runs(static_cast<size_t>(processes));
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int p = 0; p < processes; ++p) {
        threads.emplace_back([&, p] {
            std::vector<std::string> share;
            for (size_t i = static_cast<size_t>(p); i < files.size(); i += static_cast<size_t>(processes)) {
                share.push_back(files[i].string());
            }
            for (size_t i = 0; i < share.size(); i += kBatch) {
                std::vector<std::string> argv = {"fc-scan", "--format", "%{file}\t%{index}\n"};
                argv.insert(argv.end(), share.begin() + static_cast<std::ptrdiff_t>(i),
                            share.begin() + static_cast<std::ptrdiff_t>(std::min(share.size(), i + kBatch)));
                runs[static_cast<size_t>(p)].push_back(run_child(argv));
            }
        });
    }
    for (auto& t : threads) t.join();
    FcScanRun total;
    total.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::set<std::string> faces;
    for (const auto& share : runs) {
        for (const auto& run : share) {
            total.ok = total.ok && run.exit_code == 0;
            std::istringstream lines(run.out);
            for (std::string line; std::getline(lines, line);) {
                auto tab = line.rfind('\t');
                if (tab == std::string::npos) continue;
                if (std::strtoull(line.c_str() + tab + 1, nullptr, 10) < 0x10000) faces.insert(line);
            }
        }
    }
    total.faces = faces.size();
    return total;
}

void BM_ScanCorpusAgainstFcScan(benchmark::State& st) {
    const fs::path corpus = corpus_dir();
    const auto files = zelk::index::collect_font_files(corpus, true);
    if (files.empty()) {
        st.SkipWithError("no font files in the corpus folder; run scripts/setup.sh");
        return;
    }
    warm_cache(files);
    const int cores = usable_cores();

    double zelk_seconds = 0, fc_seconds = 0;
    std::uint64_t zelk_faces = 0, fc_faces = 0;
    long peak_kb = 0;
    for (auto _ : st) {
        char tmpl[] = "/tmp/zelk-scan-bench-XXXXXX";
        fs::path data = mkdtemp(tmpl);
        {
            auto db = zelk::db::Db::open(data / "zelk.db");
            bool registered = db.ok() && zelk::db::insert_source(*db.value()->conn(), corpus.string(), true).ok();
            if (!registered) {
                fs::remove_all(data);
                st.SkipWithError("cannot set up a catalog with the corpus folder as its source");
                return;
            }
        }
        auto scan = run_child({ZELK_CLI_PATH, "--data-dir", data.string(), "invoke", "scan_library", "{}"});
        fs::remove_all(data);
        if (scan.exit_code != 0) {
            st.SkipWithError("zelk-cli scan_library failed");
            return;
        }
        auto reply = zelk::Json::parse(scan.out, nullptr, false);
        zelk_faces += reply.value("added", std::uint64_t{0});
        zelk_seconds += scan.seconds;
        peak_kb = std::max(peak_kb, scan.peak_rss_kb);
        st.SetIterationTime(scan.seconds);

        auto fc = run_fc_scan(files, cores);
        if (!fc.ok) {
            st.SkipWithError("fc-scan failed");
            return;
        }
        fc_faces += fc.faces;
        fc_seconds += fc.seconds;
    }

    double zelk_rate = zelk_faces / zelk_seconds;
    double fc_rate = fc_faces / fc_seconds;
    st.counters["files"] = static_cast<double>(files.size());
    st.counters["cores"] = cores;
    st.counters["faces"] = static_cast<double>(zelk_faces / st.iterations());
    st.counters["fc_faces"] = static_cast<double>(fc_faces / st.iterations());
    st.counters["zelk_faces_per_s"] = zelk_rate;
    st.counters["fc_scan_faces_per_s"] = fc_rate;
    st.counters["ratio"] = zelk_rate / fc_rate;
    st.counters["time_ratio"] = fc_rate / zelk_rate;  // our time per face over fc-scan's: goal 1.5
    st.counters["zelk_peak_MB"] = peak_kb / 1024.0;
}
BENCHMARK(BM_ScanCorpusAgainstFcScan)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
