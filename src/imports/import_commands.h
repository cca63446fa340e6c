#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_import_commands(CommandTable& table);  // GSAK and Project-GC imports
void add_transfer_commands(CommandTable& table);  // copy and move between collections

}  // namespace sorvane
