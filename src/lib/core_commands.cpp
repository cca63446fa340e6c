// Handlers of the application core: the settings, presets and error log
// commands land here as they are built.
#include "lib/command_installers.h"

namespace sorvane {

void install_core_commands(CommandTable&) {}

}  // namespace sorvane
