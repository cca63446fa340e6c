#pragma once
// The map in a window of its own ("detached-map"): the back end opens, titles,
// raises and closes it, and tells the main window when it is gone.
#include "core/command.h"

namespace sorvane {

class App;

inline constexpr const char* kDetachedMapLabel = "detached-map";

void install_map_commands(CommandTable& table);

// Called by the shell when the detached map window has been destroyed.
void on_detached_map_destroyed(App& app);

}  // namespace sorvane
