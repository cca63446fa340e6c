#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_query_commands(CommandTable& table);  // statistics of the user's own logs

}  // namespace sorvane
