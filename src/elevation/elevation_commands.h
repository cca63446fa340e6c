#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_elevation_commands(CommandTable& table);  // terrain tiles and the elevation run

}  // namespace sorvane
