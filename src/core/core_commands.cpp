// Handlers of the application core: error log, settings, filter presets and the main window.
#include "core/core_commands.h"

namespace sorvane {

void add_core_commands(CommandTable& table) {
    add_error_log_commands(table);
    add_settings_commands(table);
    add_filter_preset_commands(table);
    add_window_commands(table);
}

}  // namespace sorvane
