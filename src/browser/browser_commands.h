#pragma once
// The rows this subsystem adds to the command table (the program's setup calls them).
#include "core/command.h"

namespace sorvane {

void add_browser_commands(CommandTable& table);  // the built-in browser's tabs
void add_browser_download_commands(CommandTable& table);  // quick add, removing a handed-over download
void add_site_import_commands(CommandTable& table);  // Labs
void add_pq_commands(CommandTable& table);  // the pocket-query run (browser/pq)
void add_pgc_commands(CommandTable& table);  // GC codes into a Project-GC vGPS list (browser/pgc)

}  // namespace sorvane
