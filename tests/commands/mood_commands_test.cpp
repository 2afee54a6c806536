// font_mood and embedding_source through the real dispatcher, on a catalog scanned from the
// pairing fonts, with models generated for the test.
#include <gtest/gtest.h>

#include "db/font_store.h"
#include "pairing/fontjoy.h"
#include "pairing/models.h"
#include "pairing/moods.h"
#include "support/files.h"
#include "support/library_fixture.h"
#include "support/onnx_models.h"

namespace zelk::commands {
namespace {

namespace fs = std::filesystem;

struct MoodLibrary : test::LibraryFixture {
    MoodLibrary() {
        fs::copy(fs::path(ZELK_TEST_FIXTURES) / "pairing_fonts" / "library", dir / "fonts");
        ok("add_source", Json{{"path", (dir / "fonts").string()}, {"recursive", true}}.dump());
        ok("scan_library");
        // Only Alder Grotesk has a vector.
        test::write_file(dir / "resources" / "fonts-vectors200.json", R"({"Alder Grotesk": [1, 2, 3, 4, 5]})");
        pairing::fontjoy::load_cold_start(dir / "resources", *state.db);
    }
    std::string id(const std::string& family, const std::string& style = "Regular") {
        auto guard = state.db->conn();
        auto st = guard->prepare("SELECT id FROM fonts WHERE family_name = ? AND subfamily_name = ?").value();
        st.bind_text(1, family).bind_text(2, style);
        EXPECT_TRUE(st.step().value()) << family << " " << style;
        return st.column_text(0);
    }
    Json heuristic(const std::string& font_id) {
        auto guard = state.db->conn();
        auto font = db::get_font_by_id(*guard, font_id).value();
        Json out = Json::array();
        for (const auto& [mood, score] : pairing::heuristic_moods(font)) out.push_back({{"mood", mood}, {"score", score}});
        return out;
    }
    void load_mood(const std::string& kind, int width, const std::vector<float>& values) {
        ASSERT_TRUE(test::make_onnx_model(dir / "resources" / "mood-mlp.onnx", kind, width, values));
        pairing::mood_model::load_mood_model(dir / "resources",
                                             pairing::onnx::load_runtime_or_log(pairing::onnx::executable_dir()));
        std::lock_guard lock(pairing::mood_model::mood_slot().mutex);
        ASSERT_TRUE(pairing::mood_model::mood_slot().session.has_value());
    }
    Json mood(const std::string& font_id) { return ok("font_mood", Json{{"id", font_id}}.dump()); }
};

Json scores(std::initializer_list<std::pair<const char*, float>> list) {
    Json out = Json::array();
    for (const auto& [mood, score] : list) out.push_back({{"mood", mood}, {"score", score}});
    return out;
}

// An unknown id reads as the database's no-rows error, as the other pairing commands answer it.
constexpr const char* kNoRows = "database error: Query returned no rows";

// The model slots live for the process: cases without a model come first, the embedding model last.
TEST(FontMood, WithoutModelTheRulesAnswer) {
    MoodLibrary lib;
    for (auto family : {"Alder Grotesk", "Birch Serif"}) EXPECT_EQ(lib.mood(lib.id(family)), lib.heuristic(lib.id(family)));
    EXPECT_EQ(lib.fails("font_mood", R"({"id": "nope"})"), kNoRows);
    EXPECT_EQ(lib.ok("embedding_source", Json{{"id", lib.id("Alder Grotesk")}}.dump()), "fontjoy");
    EXPECT_EQ(lib.ok("embedding_source", Json{{"id", lib.id("Birch Serif")}}.dump()), "heuristic");
    EXPECT_EQ(lib.fails("embedding_source", R"({"id": "nope"})"), kNoRows);
}

TEST(FontMood, ModelScoresOrTheRules) {
    std::vector<float> low(18, 0.1f);
    low[3] = -2.0f;
    std::vector<float> wide(25, 0.5f);
    Json first18 = Json::array();
    for (auto label : {"elegant", "traditional", "classic", "serious", "readable", "modern", "clean", "neutral",
                       "technical", "distinctive", "bold", "impactful", "friendly", "casual", "fun", "rounded",
                       "delicate", "formal"})
        first18.push_back({{"mood", label}, {"score", 0.5f}});
    const Json kHeuristic = nullptr;
    struct Case {
        const char* what;
        const char* kind;
        int width;
        std::vector<float> values;
        Json expected;  // null: the rules' list
    } cases[] = {
        {"clamped, above 0.1 only", "fixed", 5, {0.9f, -0.4f, 1.7f, 0.1f, 0.2f},
         scores({{"elegant", 0.9f}, {"classic", 1.0f}, {"readable", 0.2f}})},
        {"all at or below 0.1", "fixed", 5, low, Json::array()},
        {"25 values, 18 labels", "fixed", 5, wide, first18},
        {"64-bit output", "fixed64", 5, {0.9f, 0.9f}, kHeuristic},
        {"input width differs", "fixed", 7, {0.9f, 0.9f}, kHeuristic},
    };
    MoodLibrary lib;
    const auto alder = lib.id("Alder Grotesk"), birch = lib.id("Birch Serif");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lib.load_mood(c.kind, c.width, c.values);
        EXPECT_EQ(lib.mood(alder), c.expected.is_null() ? lib.heuristic(alder) : c.expected);
        EXPECT_EQ(lib.mood(birch), lib.heuristic(birch));
        EXPECT_EQ(lib.fails("font_mood", R"({"id": "nope"})"), kNoRows);
    }
}

TEST(EmbeddingSource, NeuralForEveryFontOnceTheModelLoads) {
    MoodLibrary lib;
    ASSERT_TRUE(test::make_onnx_model(lib.dir / "resources" / "font-embedding.onnx", "embedding"));
    pairing::neural::load_embedding_model(lib.dir / "resources",
                                          pairing::onnx::load_runtime_or_log(pairing::onnx::executable_dir()));
    for (auto family : {"Alder Grotesk", "Birch Serif"})
        EXPECT_EQ(lib.ok("embedding_source", Json{{"id", lib.id(family)}}.dump()), "neural") << family;
    EXPECT_EQ(lib.fails("embedding_source", R"({"id": "nope"})"), kNoRows);
}

}  // namespace
}  // namespace zelk::commands
