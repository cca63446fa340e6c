#include "lib/command_installers.h"

namespace sorvane {

void install_cache_commands(CommandTable&) {}

}  // namespace sorvane
