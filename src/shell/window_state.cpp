/*
 * Stores window geometry as one JSON object keyed by window label. Loading and saving both start
 * from read_all, which turns a missing or malformed file into an empty object: loading then finds
 * no record, and saving begins a new document.
 */
#include "shell/window_state.h"

#include <fstream>
#include <sstream>

#include "base/json.h"
#include "platform/atomic_file.h"

namespace zelk::shell {
namespace fs = std::filesystem;
namespace {

Json read_all(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return Json::object();
    std::stringstream text;
    text << in.rdbuf();
    // The final false turns exceptions off; bad text gives a discarded value, which is not an
    // object.
    Json doc = Json::parse(text.str(), nullptr, false);
    return doc.is_object() ? doc : Json::object();
}

}  // namespace

std::optional<WindowGeometry> load_window_state(const fs::path& file, const std::string& label) {
    Json doc = read_all(file);
    auto it = doc.find(label);
    if (it == doc.end() || !it->is_object()) return std::nullopt;
    const Json& r = *it;
    // All four numbers must be integers; a width of 800.5 rejects the whole record.
    auto num = [&](const char* k) { return r.contains(k) && r[k].is_number_integer(); };
    if (!num("x") || !num("y") || !num("width") || !num("height")) return std::nullopt;
    WindowGeometry g;
    g.x = r["x"].get<int>();
    g.y = r["y"].get<int>();
    g.width = r["width"].get<int>();
    g.height = r["height"].get<int>();
    if (g.width <= 0 || g.height <= 0) return std::nullopt;
    // The flags are optional and fall back to the same defaults as WindowGeometry.
    g.maximized = r.value("maximized", false);
    g.visible = r.value("visible", true);
    g.decorated = r.value("decorated", false);
    g.fullscreen = r.value("fullscreen", false);
    return g;
}

bool save_window_state(const fs::path& file, const std::string& label, const WindowGeometry& g) {
    Json doc = read_all(file);
    doc[label] = {{"x", g.x},
                  {"y", g.y},
                  {"width", g.width},
                  {"height", g.height},
                  {"maximized", g.maximized},
                  {"visible", g.visible},
                  {"decorated", g.decorated},
                  {"fullscreen", g.fullscreen}};
    // The error code keeps a failure from throwing; only the write below decides the result.
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    return !platform::write_file_atomically(file, doc.dump(2));
}

}  // namespace zelk::shell
