#include "commands/google_fonts_commands.h"

#include "marketplace/google_fonts/font_list.h"

namespace zelk::commands {

void register_google_fonts_commands(Dispatcher& d) {
    d.add("list_google_fonts", [](CommandContext& c) -> Result<Json> {
        auto force = c.opt_arg<bool>("forceRefresh").value_or(false);
        auto limit = c.opt_arg<std::uint64_t>("limit");
        auto list = marketplace::google_fonts::google_font_list(force, c.app().transport);
        if (limit && *limit < list.fonts.size()) list.fonts.resize(*limit);
        Json fonts = Json::array();
        for (auto& row : list.fonts) {
            fonts.push_back(Json{{"family", std::move(row.family)},
                             {"category", std::move(row.category)},
                             {"variants", std::move(row.variants)}});
        }
        return Json{{"fonts", std::move(fonts)}, {"source", list.source}};
    });
}

}  // namespace zelk::commands
