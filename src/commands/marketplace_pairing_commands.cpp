#include "commands/marketplace_pairing_commands.h"

#include "commands/marketplace/pairing.h"

namespace zelk::commands {
namespace {

template <typename T>
Json market_rows_json(const std::vector<T>& rows) {
    Json out = Json::array();
    for (const auto& row : rows) out.push_back(to_json(row));
    return out;
}

}  // namespace

void register_marketplace_pairing_commands(Dispatcher& d) {
    d.add("marketplace_pair_suggestions", [](CommandContext& c) -> Result<Json> {
        auto family = c.arg<std::string>("family");
        auto limit = c.opt_arg<std::uint64_t>("limit");
        ZELK_TRY(auto rows, marketplace::pair_suggestions(family, limit, c.app().transport));
        return market_rows_json(rows);
    });
    d.add("marketplace_pairs", [](CommandContext& c) -> Result<Json> {
        auto family = c.arg<std::string>("family");
        auto limit = c.opt_arg<std::uint64_t>("limit");
        ZELK_TRY(auto rows, marketplace::library_pairs(c.db(), family, limit));
        return market_rows_json(rows);
    });
    d.add("marketplace_metric_pair", [](CommandContext& c) -> Result<Json> {
        auto source = c.arg<std::string>("source");
        auto id = c.arg<std::string>("id");
        auto family = c.arg<std::string>("family");
        auto contrast = c.opt_arg<float>("contrast");
        auto limit = c.opt_arg<std::uint64_t>("limit");
        ZELK_TRY(auto rows,
                 marketplace::metric_pair(c.db(), source, id, family, contrast, limit, c.app().transport));
        return market_rows_json(rows);
    });
}

}  // namespace zelk::commands
