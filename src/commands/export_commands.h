#pragma once
// Files the user saves and web-font folders: write_file, export_webfont, export_webfont_subsets and
// generate_fontface_css. Every target passes the write-path guard before anything is created.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"
#include "commands/command.h"

namespace zelk::commands {

namespace fonts {

Result<Json> write_file(std::string_view path, std::span<const std::uint8_t> data);
// The font's file copied into `dest_dir` under its exported name, and fonts.css beside it: one rule,
// or one rule per script subset. Answers the CSS text.
Result<Json> write_webfont(db::Db& db, const std::string& id, std::string_view dest_dir);
Result<Json> write_webfont_subsets(db::Db& db, const std::string& id, std::string_view dest_dir);
Result<Json> generate_fontface_css(db::Db& db, const std::string& id);

}  // namespace fonts

void register_export_commands(Dispatcher& d);

}  // namespace zelk::commands
