#include "pairing/models.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/log_capture.h"
#include "support/onnx_models.h"
#include "support/temp_dir.h"

namespace zelk::pairing {
namespace {

using test::count_of;
using test::LogCapture;
using test::TempDir;

std::shared_ptr<const onnx::Runtime> real_runtime() { return onnx::load_runtime_or_log(onnx::executable_dir()); }

TEST(ModelLoading, WithoutFilesOnlyTheEmbeddingDebugLine) {
    TempDir resources;
    LogCapture log;
    const auto runtime = real_runtime();
    neural::load_embedding_model(resources.path(), runtime);
    mood_model::load_mood_model(resources.path(), runtime);
    const auto text = log.text();
    EXPECT_EQ(count_of(text, "no font-embedding.onnx bundled; pairing uses Fontjoy/handcrafted fallback"), 1) << text;
    EXPECT_EQ(count_of(text, "\n"), 1) << text;
    EXPECT_FALSE(neural::embedding_model_loaded());
}

TEST(ModelLoading, CorruptModelsLogTheWarnLineAndLeaveSlotsEmpty) {
    TempDir resources;
    std::ofstream(resources / "font-embedding.onnx") << "garbage";
    std::ofstream(resources / "mood-mlp.onnx") << "garbage";
    LogCapture log;
    const auto runtime = real_runtime();
    neural::load_embedding_model(resources.path(), runtime);
    mood_model::load_mood_model(resources.path(), runtime);
    const auto text = log.text();
    EXPECT_EQ(count_of(text, "embedding model load failed: embedding model load failed: "), 1) << text;
    EXPECT_EQ(count_of(text, "mood model load failed: mood model load failed: "), 1) << text;
    EXPECT_FALSE(neural::embedding_model_loaded());
    std::lock_guard lock(mood_model::mood_slot().mutex);
    EXPECT_FALSE(mood_model::mood_slot().session.has_value());
}

TEST(ModelLoading, RuntimeMissingFromItsFolderLogsOneInfoLine) {
    TempDir resources, empty;
    ASSERT_TRUE(test::make_onnx_model(resources / "font-embedding.onnx", "embedding"));
    ASSERT_TRUE(test::make_onnx_model(resources / "mood-mlp.onnx", "fixed", 5, {0.5f}));
    LogCapture log;
    const auto runtime = onnx::load_runtime_or_log(empty.path());
    EXPECT_EQ(runtime, nullptr);
    neural::load_embedding_model(resources.path(), runtime);
    mood_model::load_mood_model(resources.path(), runtime);
    const auto text = log.text();
    EXPECT_EQ(count_of(text, "\n"), 1) << text;
    EXPECT_EQ(count_of(text, (empty.path() / onnx::kRuntimeFileName).string() + ": no such file"), 1) << text;
    EXPECT_FALSE(neural::embedding_model_loaded());
    std::lock_guard lock(mood_model::mood_slot().mutex);
    EXPECT_FALSE(mood_model::mood_slot().session.has_value());
}

TEST(ModelLoading, RuntimeIsLookedForOnlyWhenAModelFileIsThere) {
    TempDir resources, empty;
    {
        LogCapture log;
        load_models(resources.path(), empty.path());
        EXPECT_EQ(count_of(log.text(), onnx::kRuntimeFileName), 0) << log.text();
    }
    ASSERT_TRUE(test::make_onnx_model(resources / "mood-mlp.onnx", "fixed", 5, {0.5f}));
    LogCapture log;
    load_models(resources.path(), empty.path());
    EXPECT_EQ(count_of(log.text(), (empty.path() / onnx::kRuntimeFileName).string() + ": no such file"), 1) << log.text();
    std::lock_guard lock(mood_model::mood_slot().mutex);
    EXPECT_FALSE(mood_model::mood_slot().session.has_value());
}

// The slots live for the process: the loads that fill them come after the cases that need them empty.
TEST(ModelLoading, EmbeddingModelLogsItsShapeAndFillsTheSlot) {
    TempDir resources;
    ASSERT_TRUE(test::make_onnx_model(resources / "font-embedding.onnx", "embedding"));
    LogCapture log;
    neural::load_embedding_model(resources.path(), real_runtime());
    EXPECT_EQ(count_of(log.text(), "loaded embedding model 'zelk-owned-v1': input 64\u00d764, output dim 256"), 1)
        << log.text();
    EXPECT_TRUE(neural::embedding_model_loaded());
}

TEST(ModelLoading, MoodModelLoads) {
    TempDir resources;
    ASSERT_TRUE(test::make_onnx_model(resources / "mood-mlp.onnx", "fixed", 5, {0.5f}));
    LogCapture log;
    mood_model::load_mood_model(resources.path(), real_runtime());
    EXPECT_EQ(count_of(log.text(), "loaded mood MLP model"), 1) << log.text();
    std::lock_guard lock(mood_model::mood_slot().mutex);
    EXPECT_TRUE(mood_model::mood_slot().session.has_value());
}

}  // namespace
}  // namespace zelk::pairing
