#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_update_commands(CommandTable& table);  // the update check and the installer download

}  // namespace sorvane
