#pragma once
#include <vector>

#include "commands/command.h"
#include "db/tags.h"

namespace zelk::commands {

// A list of tags as a command reply: an array of {id, name, color}.
Json reply_tags(const std::vector<db::Tag>& tags);

void register_tag_commands(Dispatcher& d);

}  // namespace zelk::commands
