#include "app/cli_parse.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <ostream>
#include <vector>

#include "app/json.h"
#include "db/font_json.h"
#include "index/face_extract.h"

namespace zelk::app {

int run_parse(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err << file.string() << ": " << AppError::io_errno(errno).display() << '\n';
        return 1;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        err << file.string() << ": " << AppError::io_errno(errno).display() << '\n';
        return 1;
    }
    auto records = index::parse_font_bytes(bytes, file);
    if (!records.ok()) {
        err << file.string() << ": " << records.error().display() << '\n';
        return 1;
    }
    out << db::fonts_to_json(records.value()).dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return 0;
}

}  // namespace zelk::app
