#pragma once
// Each subsystem installs the handlers of its commands into the table.
#include "core/command.h"

namespace sorvane {

void install_core_commands(CommandTable& table);         // settings, presets, error log, window (src/core)
void install_database_commands(CommandTable& table);     // collection files, status, backup, metadata (src/db)
void install_description_commands(CommandTable& table);  // description and log rule matching (src/db/fts)
void install_cache_commands(CommandTable& table);        // cache list, details and edits (src/db/caches)
void install_gpx_commands(CommandTable& table);          // GPX and GC-code imports (src/gpx)
void install_import_commands(CommandTable& table);       // GSAK and Project-GC imports (src/imports)
void install_field_notes_commands(CommandTable& table);  // field-notes import (src/field_notes)
void install_map_commands(CommandTable& table);          // the detached map window (src/map)
void install_export_commands(CommandTable& table);       // the file exports (src/exports)
void install_transfer_commands(CommandTable& table);     // copy and move between collections (src/imports)
void install_query_commands(CommandTable& table);        // statistics of the user's own logs (src/db/queries)
void install_macro_commands(CommandTable& table);        // macro runs, popups, the macro folder (src/macros)
void install_elevation_commands(CommandTable& table);    // terrain tiles and the elevation run (src/elevation)
void install_update_commands(CommandTable& table);       // update check and installer download (src/update)
void install_browser_commands(CommandTable& table);      // the built-in browser's tabs (src/browser)
void install_browser_download_commands(CommandTable& table);  // quick add, removing a handed-over download (src/browser)

}  // namespace sorvane
