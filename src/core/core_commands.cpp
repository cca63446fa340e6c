// Handlers of the application core: error log, settings, filter presets and the main window.
#include "core/command_installers.h"
#include "core/core_command_groups.h"

namespace sorvane {

void install_core_commands(CommandTable& table) {
    install_error_log_commands(table);
    install_settings_commands(table);
    install_filter_preset_commands(table);
    install_window_commands(table);
}

}  // namespace sorvane
