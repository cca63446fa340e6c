#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_database_commands(CommandTable& table);  // collection files, status, backup, table columns, pocket-query housekeeping

}  // namespace sorvane
