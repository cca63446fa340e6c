// The site imports of the built-in browser: pocket queries and Labs caches
// (the Project-GC vGPS list has its own, browser/pgc). A command of an import
// not built yet reads its arguments and answers "Diese Funktion ist noch nicht
// verfügbar."; the import that comes replaces `not_yet_available` with its
// handler here.
#include "browser/browser_commands.h"
#include "browser/labs/labs_import.h"
#include "browser/pq/pq_run.h"
#include "core/app.h"
#include "db/pq_settings.h"

namespace sorvane {

void add_site_import_commands(CommandTable& t) {
    t.add("gc_browser_start_pq_import", CommandKind::Blocking,
          {{"settings", ArgType::Record, db::pq_housekeeping_settings_reader()}}, [](CommandCall& c) -> Json {
              browser::pq::start_pq_import(c.app, db::pq_housekeeping_settings_from_value(c.record("settings")));
              return nullptr;
          });
    t.add("gc_browser_cancel_pq_import", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        browser::pq::cancel_pq_import(c.app);
        return nullptr;
    });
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
