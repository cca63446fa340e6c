/*
 * Builds the table that the dispatch uses by passing one CommandTable through the install function
 * of each subsystem in turn, then returns it by value. A further subsystem joins by getting its
 * own install call in this sequence.
 */
#include "core/command_installers.h"
#include "core/dispatch.h"
#include "map/detached_map.h"

namespace sorvane {

CommandTable build_command_table() {
    CommandTable table = CommandTable::with_all_commands();
    install_core_commands(table);
    install_database_commands(table);
    install_description_commands(table);
    install_cache_commands(table);
    install_gpx_commands(table);
    install_import_commands(table);
    install_field_notes_commands(table);
    install_map_commands(table);
    install_export_commands(table);
    install_transfer_commands(table);
    install_query_commands(table);
    install_macro_commands(table);
    install_elevation_commands(table);
    install_update_commands(table);
    install_browser_commands(table);
    install_browser_download_commands(table);
    return table;
}

}  // namespace sorvane
