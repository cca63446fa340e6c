#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_macro_commands(CommandTable& table);  // macro runs, their popups, the macro folder

}  // namespace sorvane
