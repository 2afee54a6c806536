#pragma once
// The two process-wide model slots, filled once at start-up from the resources folder. Each loader
// logs its own failures and never fails the start-up.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "pairing/onnx_runtime.h"

namespace zelk::pairing {

namespace onnx {
// The runtime from `dir`, or nothing after one info line naming the file and the reason.
std::shared_ptr<const Runtime> load_runtime_or_log(const std::filesystem::path& dir);
}  // namespace onnx

namespace neural {
inline constexpr const char* kModelVersion = "zelk-owned-v1";
// Reads resources/font-embedding.onnx into the embedding slot; `runtime` null leaves it empty.
void load_embedding_model(const std::filesystem::path& resources_dir,
                          const std::shared_ptr<const onnx::Runtime>& runtime);
bool embedding_model_loaded();
}  // namespace neural

namespace mood_model {
struct MoodSlot {
    std::mutex mutex;
    std::optional<onnx::Session> session;
};
MoodSlot& mood_slot();
// Reads resources/mood-mlp.onnx into the mood slot; `runtime` null leaves it empty.
void load_mood_model(const std::filesystem::path& resources_dir, const std::shared_ptr<const onnx::Runtime>& runtime);
}  // namespace mood_model

// Both models from `resources_dir`, run by the runtime in `runtime_dir`. The runtime is a large
// library whose load holds up start-up, so it is looked for only when a model file is there.
void load_models(const std::filesystem::path& resources_dir, const std::filesystem::path& runtime_dir);

}  // namespace zelk::pairing
