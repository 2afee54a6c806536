#include "pairing/models.h"

#include "base/identity.h"
#include "base/logging.h"

namespace zelk::pairing {
namespace {

struct EmbeddingSlot {
    std::mutex mutex;
    std::optional<onnx::Session> session;
};

EmbeddingSlot& embedding_slot() {
    static EmbeddingSlot slot;
    return slot;
}

// Each value of the loaded embedding model behind its own lock; only the load log reads them.
template <typename T>
struct Guarded {
    std::mutex mutex;
    T value{};
    void set(T v) {
        std::lock_guard lock(mutex);
        value = std::move(v);
    }
};
Guarded<std::string> embedding_version;
Guarded<std::uint64_t> embedding_height;
Guarded<std::uint64_t> embedding_width;
Guarded<std::uint64_t> embedding_dim;

constexpr const char* kEmbeddingFile = "font-embedding.onnx";
constexpr const char* kMoodFile = "mood-mlp.onnx";

// Whether the file's metadata can be read.
bool file_exists(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

// Dimension `index` of a tensor description when declared positive.
std::optional<std::uint64_t> positive_dim(const std::optional<onnx::TensorInfo>& info, size_t index) {
    if (!info || info->dims.size() <= index || info->dims[index] <= 0) return std::nullopt;
    return static_cast<std::uint64_t>(info->dims[index]);
}

}  // namespace

namespace onnx {
std::shared_ptr<const Runtime> load_runtime_or_log(const std::filesystem::path& dir) {
    auto runtime = load_runtime(dir);
    if (runtime.ok()) return runtime.value();
    base::log_info(base::kAppTarget, "ONNX Runtime unavailable, models not loaded: {}", runtime.error().detail);
    return nullptr;
}
}  // namespace onnx

namespace neural {

void load_embedding_model(const std::filesystem::path& resources_dir,
                          const std::shared_ptr<const onnx::Runtime>& runtime) {
    if (resources_dir.empty()) return;
    const auto path = resources_dir / kEmbeddingFile;
    if (!file_exists(path)) {
        base::log_debug(base::kAppTarget, "no font-embedding.onnx bundled; pairing uses Fontjoy/handcrafted fallback");
        return;
    }
    if (!runtime) return;
    auto session = onnx::open_session(runtime, path,
                                      {"embedding session builder failed", "embedding opt level failed",
                                       "embedding threads failed", "embedding model load failed"});
    if (!session.ok()) {
        base::log_warn(base::kAppTarget, "embedding model load failed: {}", session.error().detail);
        return;
    }
    const std::optional<onnx::TensorInfo> none;
    const auto& input = session->inputs.empty() ? none : session->inputs.front();
    const auto& output = session->outputs.empty() ? none : session->outputs.front();
    const std::uint64_t height = positive_dim(input, 2).value_or(64);
    const std::uint64_t width = positive_dim(input, 3).value_or(64);
    const std::uint64_t dim = positive_dim(output, 1).value_or(128);
    {
        auto& slot = embedding_slot();
        std::lock_guard lock(slot.mutex);
        slot.session = std::move(session.value());
    }
    embedding_version.set(kModelVersion);
    embedding_height.set(height);
    embedding_width.set(width);
    embedding_dim.set(dim);
    base::log_info("zelk_app_lib::pairing::neural", "loaded embedding model '{}': input {}\u00d7{}, output dim {}",
                   kModelVersion, height, width, dim);
}

bool embedding_model_loaded() {
    auto& slot = embedding_slot();
    std::lock_guard lock(slot.mutex);
    return slot.session.has_value();
}

}  // namespace neural

namespace mood_model {

MoodSlot& mood_slot() {
    static MoodSlot slot;
    return slot;
}

void load_mood_model(const std::filesystem::path& resources_dir, const std::shared_ptr<const onnx::Runtime>& runtime) {
    if (resources_dir.empty() || !runtime) return;
    const auto path = resources_dir / kMoodFile;
    if (!file_exists(path)) return;
    auto session = onnx::open_session(runtime, path,
                                      {"mood session builder failed", "mood opt level failed", "mood threads failed",
                                       "mood model load failed"});
    if (!session.ok()) {
        base::log_warn(base::kAppTarget, "mood model load failed: {}", session.error().detail);
        return;
    }
    {
        auto& slot = mood_slot();
        std::lock_guard lock(slot.mutex);
        slot.session = std::move(session.value());
    }
    base::log_info("zelk_app_lib::pairing::mood_model", "loaded mood MLP model");
}

}  // namespace mood_model

void load_models(const std::filesystem::path& resources_dir, const std::filesystem::path& runtime_dir) {
    const bool wanted =
        !resources_dir.empty() && (file_exists(resources_dir / kEmbeddingFile) || file_exists(resources_dir / kMoodFile));
    const auto runtime = wanted ? onnx::load_runtime_or_log(runtime_dir) : nullptr;
    neural::load_embedding_model(resources_dir, runtime);
    mood_model::load_mood_model(resources_dir, runtime);
}

}  // namespace zelk::pairing
