#pragma once
// What every subsystem does when the main window moves, reloads its page or
// closes. The shell hands each event of the window "main" here.
#include "core/window_geometry.h"

#include <functional>

namespace sorvane {

// What the main window's handler asks of the shell.
struct MainWindowHooks {
    // On a resize while the built-in browser panel is visible: lay the browser
    // tabs out again below `top_offset`. Runs the work as a task of its own.
    std::function<void(App&, double top_offset)> refit_browser;
};

// Moved and resized: track the geometry (resized also refits the browser
// tabs). Close requested: save now, cancel waiting macro popups, close the
// detached map window. Page loading: cancel the macro runs and their popups.
// Destroyed: stop the saver, close the detached map window.
void on_main_window_event(App& app, WindowOps& window, WindowStateTracker& tracker, WindowEvent event,
                          const MainWindowHooks& hooks = {});

}  // namespace sorvane
