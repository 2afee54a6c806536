#include "app/cli_parse.h"

#include <ostream>

#include "base/json.h"
#include "db/font_json.h"
#include "index/face_extract.h"
#include "index/parse_files.h"

namespace zelk::app {

int run_parse(const std::filesystem::path& file, std::ostream& out, std::ostream& err) {
    Result<std::vector<db::FontRecord>> records = AppError::message("not parsed");
    try {
        records = index::parse_font_path(file, index::parse_font_bytes);
    } catch (const std::bad_alloc&) {
        records = AppError::message("out of memory while parsing");
    } catch (const std::exception& e) {
        records = AppError::font_parse(e.what());
    }
    if (!records.ok()) {
        err << file.string() << ": " << records.error().display() << '\n';
        return 1;
    }
    out << db::fonts_to_json(records.value()).dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    return 0;
}

}  // namespace zelk::app
