#pragma once
// The rows the application core adds to the command table, one group per file.
#include "core/command.h"

namespace sorvane {

void add_core_commands(CommandTable& table);  // all of the groups below

void add_error_log_commands(CommandTable& table);      // error_log_commands.cpp
void add_settings_commands(CommandTable& table);       // settings_commands.cpp
void add_filter_preset_commands(CommandTable& table);  // filter_presets.cpp
void add_window_commands(CommandTable& table);         // window_geometry.cpp

}  // namespace sorvane
