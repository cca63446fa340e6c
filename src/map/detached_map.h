#pragma once
// The map in a window of its own ("detached-map"): the back end opens, titles,
// raises and closes it, and tells the main window when it is gone.
#include "core/command.h"

namespace sorvane {

class App;

inline constexpr const char* kDetachedMapLabel = "detached-map";

void add_map_commands(CommandTable& table);

// The main window closes or is gone: closing is asked of the detached map as
// the user's closing would; it runs after the main window's handler, and a
// missing window is no error.
void close_detached_map_with_main(App& app);

// Called by the shell when the detached map window has been destroyed.
void on_detached_map_destroyed(App& app);

}  // namespace sorvane
