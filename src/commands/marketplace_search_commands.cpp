#include "commands/marketplace_search_commands.h"

#include "commands/marketplace/search.h"
#include "base/json_writer.h"

namespace zelk::commands {

void register_marketplace_search_commands(Dispatcher& d) {
    d.add_text("marketplace_search", [](CommandContext& c) -> Result<std::string> {
        auto query = c.opt_arg<std::string>("query");
        auto source = c.opt_arg<std::string>("sourceFilter");
        auto free_only = c.opt_arg<bool>("freeOnly").value_or(false);
        auto limit = c.opt_arg<std::uint64_t>("limit").value_or(marketplace::kDefaultSearchLimit);
        auto offset = c.opt_arg<std::uint64_t>("offset").value_or(0);
        ZELK_TRY(auto page, marketplace::search_catalog(std::move(query), std::move(source), free_only, limit, offset,
                                                         c.app().transport));
        std::string out = "[";
        base::JsonWriter w(out);
        for (std::size_t i = 0; i < page.entries.size(); ++i) {
            if (i) out += ',';
            zelk::marketplace::write_entry(w, *page.entries[i]);
        }
        out += ']';
        return out;
    });
    d.add("marketplace_suggest", [](CommandContext& c) -> Result<Json> {
        auto query = c.arg<std::string>("query");
        auto n = c.opt_arg<std::uint64_t>("n").value_or(marketplace::kDefaultSuggestions);
        ZELK_TRY(auto families, marketplace::suggest_families(query, n, c.app().transport));
        return Json(std::move(families));
    });
    d.add("marketplace_refresh", [](CommandContext& c) -> Result<Json> {
        ZELK_TRY(auto catalogue, zelk::marketplace::load_catalog_snapshot(true, c.app().transport));
        return Json(catalogue->size());
    });
}

}  // namespace zelk::commands
