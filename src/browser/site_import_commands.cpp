// The site imports of the built-in browser: Labs caches (the pocket queries
// and the Project-GC vGPS list have their own, browser/pq and browser/pgc).
#include "browser/browser_commands.h"
#include "browser/labs/labs_import.h"

namespace sorvane {

void add_site_import_commands(CommandTable& t) {
    t.add("gc_browser_start_labs_import", CommandKind::Blocking, {}, [](CommandCall& c) -> Json {
        browser::labs::start_labs_import(c.app);
        return nullptr;
    });
    t.add("gc_browser_cancel_labs_import", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        browser::labs::cancel_labs_import(c.app);
        return nullptr;
    });
}

}  // namespace sorvane
