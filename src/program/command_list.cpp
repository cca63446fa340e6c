// Every subsystem's commands in one table. A subsystem declares each of its
// commands once, beside its handler, in its *_commands.cpp; only the list of
// subsystems is kept here.
#include "program/setup.h"

#include "browser/browser_commands.h"
#include "core/core_commands.h"
#include "db/caches/cache_commands.h"
#include "db/database_commands.h"
#include "db/fts/description_commands.h"
#include "db/queries/query_commands.h"
#include "elevation/elevation_commands.h"
#include "exports/export_commands.h"
#include "field_notes/field_notes_commands.h"
#include "gpx/gpx_commands.h"
#include "imports/import_commands.h"
#include "macros/macro_commands.h"
#include "map/detached_map.h"
#include "update/update_commands.h"

namespace sorvane {

CommandTable build_command_table() {
    CommandTable table;
    add_core_commands(table);
    add_database_commands(table);
    add_description_commands(table);
    add_cache_commands(table);
    add_gpx_commands(table);
    add_import_commands(table);
    add_field_notes_commands(table);
    add_map_commands(table);
    add_export_commands(table);
    add_transfer_commands(table);
    add_query_commands(table);
    add_macro_commands(table);
    add_elevation_commands(table);
    add_update_commands(table);
    add_browser_commands(table);
    add_browser_download_commands(table);
    add_site_import_commands(table);
    add_pgc_commands(table);
    add_pq_commands(table);
    return table;
}

}  // namespace sorvane
