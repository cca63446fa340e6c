#include "lib/command_installers.h"

namespace sorvane {

void install_gpx_commands(CommandTable&) {}

}  // namespace sorvane
