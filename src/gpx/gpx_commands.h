#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_gpx_commands(CommandTable& table);  // the GPX and GC-code imports

}  // namespace sorvane
