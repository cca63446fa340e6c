#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_description_commands(CommandTable& table);  // description and log rule matching

}  // namespace sorvane
