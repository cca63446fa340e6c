#pragma once
// Each subsystem installs the handlers of its commands into the table.
#include "lib/command.h"

namespace sorvane {

void install_core_commands(CommandTable& table);  // settings, presets, error log, window

}  // namespace sorvane
