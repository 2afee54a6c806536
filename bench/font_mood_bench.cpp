// One font_mood inference on a generated 200 -> 64 -> 18 model, beside onnxruntime-node running the
// same model on the same vector with the same runtime library and session options, in the same run.
// Prints our inference call, the binding's synchronous call, node's awaited `run`, the whole
// font_mood command through the dispatcher, and the ratio of the inference calls.
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include <benchmark/benchmark.h>

#include "app/command_table.h"
#include "app/headless.h"
#include "db/font_store.h"
#include "face_catalog.h"
#include "pairing/fontjoy.h"
#include "pairing/models.h"
#include "support/onnx_models.h"
#include "support/process.h"

namespace {

using namespace zelk;
namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int kWidth = 200;
// Calls per timed stretch. One inference is too short to time alone, so stretches are divided by
// this count; node gets the same number as an argument.
constexpr int kCalls = 20000;

// Sets up one font, its vector and the model in a temporary folder. The vector is written twice,
// as an object keyed by family name for load_cold_start and as a bare array for the node script.
struct MoodRig {
    fs::path dir;
    commands::AppState state;
    std::string id;
    std::vector<float> vector;

    MoodRig() {
        std::string pattern = (fs::temp_directory_path() / "zelk-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        state = app::make_headless_state(dir / "data", nullptr).value();
        auto font = bench::face(0);
        id = font.id;
        {
            auto conn = state.db->conn();
            if (!db::upsert_font(*conn, font).ok()) std::abort();
        }
        std::ofstream vectors(dir / std::string(pairing::fontjoy::kVectorsFile));
        std::ofstream peer_vector(dir / "vector.json");
        vectors << "{\"" << font.family_name << "\":[";
        peer_vector << "[";
        for (int i = 0; i < kWidth; ++i) {
            // The remainder runs from 0 to 200, so values lie between -2 and 2 in steps of 0.02: i
            // = 0 gives -2, i = 1 gives (80 - 100) / 50 = -0.4. With so few decimals, the stream's
            // default six digits lose nothing when the text is read back as float.
            vector.push_back(static_cast<float>((i * 7919) % 201 - 100) / 50.0f);
            vectors << (i ? "," : "") << vector.back();
            peer_vector << (i ? "," : "") << vector.back();
        }
        vectors << "]}";
        peer_vector << "]";
        // Closing flushes the buffered text; load_cold_start reads from this folder next and could
        // otherwise find a partial file.
        vectors.close();
        peer_vector.close();
        pairing::fontjoy::load_cold_start(dir, *state.db);
        // The model file has to exist before load_mood_model looks in the folder, and its input
        // width must match the vector's length.
        if (!test::make_onnx_model(dir / "mood-mlp.onnx", "mlp", kWidth)) std::abort();
        pairing::mood_model::load_mood_model(dir, pairing::onnx::load_runtime_or_log(pairing::onnx::executable_dir()));
    }
    ~MoodRig() {
        // Replacing the state with an empty one releases what it held before the folder is
        // removed; the member itself is destroyed only after this body.
        state = {};
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

void BM_FontMoodVsOnnxruntimeNode(benchmark::State& st) {
    MoodRig rig;
    auto dispatcher = app::build_dispatcher();
    const Json payload{{"id", rig.id}};
    auto& slot = pairing::mood_model::mood_slot();
    const std::array<std::int64_t, 2> shape{1, kWidth};
    double call_s = 0, command_s = 0, binding_s = 0, awaited_s = 0;
    for (auto _ : st) {
        {
            // The lock covers the direct calls on the shared session and ends with the block. A
            // command taking the same mutex on this thread could not proceed if it were still
            // held.
            std::lock_guard lock(slot.mutex);
            if (!slot.session) return st.SkipWithError("the mood model did not load");
            // A hundred untimed calls first, so one-off costs of early runs stay out of the
            // figure.
            for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(pairing::onnx::run_first_output_f32(*slot.session, rig.vector, shape));
            auto start = clock_type::now();
            for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(pairing::onnx::run_first_output_f32(*slot.session, rig.vector, shape));
            call_s += seconds_since(start) / kCalls;
        }
        // An untimed call that proves the command works; its reply is kept for the comparison with
        // node below.
        auto reply = dispatcher.invoke("font_mood", payload, rig.state);
        if (!reply.ok) return st.SkipWithError(("font_mood failed: " + reply.error_text).c_str());
        auto start = clock_type::now();
        for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(dispatcher.invoke("font_mood", payload, rig.state));
        command_s += seconds_since(start) / kCalls;

        // Starting node costs nothing in the result, since the script reports its own per-call
        // times in nanoseconds.
        auto peer = test::run_process({"/usr/bin/node", ZELK_BENCH_DIR "/font_mood_peer.cjs", ZELK_ORT_NODE_MODULES,
                                       (rig.dir / "mood-mlp.onnx").string(), (rig.dir / "vector.json").string(),
                                       std::to_string(kCalls)});
        if (peer.exit_code != 0) return st.SkipWithError(("node failed: " + peer.err).c_str());
        auto peer_json = Json::parse(peer.out);
        // Both sides must have computed the same scores, or the comparison means nothing.
        const Json ours = Json::parse(reply.json);
        // Counts node's scores above 0.1 and expects as many entries in the font_mood reply: three
        // scores over the mark require three entries. The numbers of entries are compared, not the
        // values.
        std::size_t above = 0;
        for (float s : peer_json["scores"].get<std::vector<float>>()) above += s > 0.1f;
        if (ours.size() != above) return st.SkipWithError("node and font_mood disagree on the scores");
        binding_s += peer_json["binding_ns"].get<double>() * 1e-9;
        awaited_s += peer_json["awaited_ns"].get<double>() * 1e-9;
    }
    const double n = static_cast<double>(st.iterations());
    // call_s holds one per-call mean from each iteration, so dividing by n averages them: 0.00006
    // s over 3 iterations gives 20 microseconds.
    st.counters["ours_call_us"] = call_s / n * 1e6;
    st.counters["node_binding_call_us"] = binding_s / n * 1e6;
    st.counters["node_run_await_us"] = awaited_s / n * 1e6;
    st.counters["font_mood_command_us"] = command_s / n * 1e6;
    st.counters["ratio_vs_binding"] = call_s / binding_s;
}
BENCHMARK(BM_FontMoodVsOnnxruntimeNode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
