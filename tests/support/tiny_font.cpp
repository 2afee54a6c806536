#include "support/tiny_font.h"

#include <sstream>

#include "support/process.h"

namespace zelk::test {
namespace {

const char* kScript = R"(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
path, family, style = sys.argv[1], sys.argv[2], sys.argv[3]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder([".notdef", "A"])
fb.setupCharacterMap({0x41: "A"})
pen = TTGlyphPen(None)
pen.moveTo((100, 0)); pen.lineTo((500, 700)); pen.lineTo((900, 0)); pen.closePath()
empty = TTGlyphPen(None).glyph()
fb.setupGlyf({".notdef": empty, "A": pen.glyph()})
fb.setupHorizontalMetrics({".notdef": (500, 0), "A": (1000, 100)})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": family, "styleName": style})
fb.setupOS2(sTypoAscender=800, usWinAscent=800, usWinDescent=200)
fb.setupPost()
fb.save(path)
)";

}  // namespace

bool make_tiny_font(const std::filesystem::path& path, const std::string& family, const std::string& style) {
    auto r = run_process({"/usr/bin/python3", "-c", kScript, path.string(), family, style});
    return r.exit_code == 0;
}

std::vector<std::string> fc_list_families(const std::map<std::string, std::string>& env) {
    auto r = run_process({"/usr/bin/fc-list", "--format", "%{family}\n"}, env);
    std::vector<std::string> out;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) out.push_back(line);
    return out;
}

bool fc_lists_family(const std::map<std::string, std::string>& env, const std::string& family) {
    for (const auto& f : fc_list_families(env)) {
        if (f == family) return true;
    }
    return false;
}

}  // namespace zelk::test
