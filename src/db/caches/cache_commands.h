#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_cache_commands(CommandTable& table);  // the cache list, details and edits

}  // namespace sorvane
