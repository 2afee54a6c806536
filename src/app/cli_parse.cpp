#include "app/cli_parse.h"

#include <ostream>

#include "base/json.h"
#include "db/font_json.h"
#include "index/face_extract.h"
#include "index/font_file.h"

namespace zelk::app {

int run_parse(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    auto bytes = index::read_file_bytes(file);
    if (!bytes.ok()) {
        err << file.string() << ": " << bytes.error().display() << '\n';
        return 1;
    }
    auto records = index::parse_font_bytes(bytes.value(), file);
    if (!records.ok()) {
        err << file.string() << ": " << records.error().display() << '\n';
        return 1;
    }
    out << db::fonts_to_json(records.value()).dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return 0;
}

}  // namespace zelk::app
