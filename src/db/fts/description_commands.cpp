#include "lib/command_installers.h"

namespace sorvane {

void install_description_commands(CommandTable&) {}

}  // namespace sorvane
