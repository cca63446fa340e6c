#pragma once
// The groups of the application core's commands, each installed from its own file.
#include "core/command.h"

namespace sorvane {

void install_error_log_commands(CommandTable& table);     // error_log_commands.cpp
void install_settings_commands(CommandTable& table);      // settings_commands.cpp
void install_filter_preset_commands(CommandTable& table); // filter_presets.cpp
void install_window_commands(CommandTable& table);        // window_geometry.cpp

}  // namespace sorvane
