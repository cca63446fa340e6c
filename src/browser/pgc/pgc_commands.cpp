// The interface's commands of the Project-GC virtual-GPS list import.
#include "browser/browser_commands.h"
#include "browser/pgc/pgc_import.h"
#include "core/app.h"

namespace sorvane {

void add_pgc_commands(CommandTable& t) {
    t.add("gc_browser_start_pgc_vgps_import", CommandKind::Async,
          {{"listName", ArgType::String}, {"gcCodes", ArgType::ListString}}, [](CommandCall& c) -> Json {
              // Returns once the tab is opened or the start page left pending, not when the import
              // ends. A list without a valid code throws UserError out of the command.
              browser::start_pgc_virtual_gps_import(c.app, c.strings("gcCodes"), c.str("listName"));
              return nullptr;
          });
    t.add("gc_browser_cancel_pgc_vgps_import", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        // With no import in the slot this does nothing and still answers null.
        browser::cancel_pgc_virtual_gps_import(c.app);
        return nullptr;
    });
}

}  // namespace sorvane
