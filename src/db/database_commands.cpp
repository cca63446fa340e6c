#include "lib/command_installers.h"

namespace sorvane {

void install_database_commands(CommandTable&) {}

}  // namespace sorvane
