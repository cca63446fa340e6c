// The interface's commands of the pocket-query run: start and cancel.
#include "browser/browser_commands.h"
#include "browser/pq/pq_run.h"
#include "core/app.h"
#include "db/pq_settings.h"

namespace sorvane {

void add_pq_commands(CommandTable& t) {
    // Both commands answer null, so the interface gets the run's progress from the emitted status,
    // not from this return value.
    t.add("gc_browser_start_pq_import", CommandKind::Blocking,
          {{"settings", ArgType::Record, db::pq_housekeeping_settings_reader()}}, [](CommandCall& c) -> Json {
              browser::pq::start_pq_import(c.app, db::pq_housekeeping_settings_from_value(c.record("settings")));
              return nullptr;
          });
    // Takes no arguments: a cancel names no run and hands over only the app.
    t.add("gc_browser_cancel_pq_import", CommandKind::Async, {}, [](CommandCall& c) -> Json {
        browser::pq::cancel_pq_import(c.app);
        return nullptr;
    });
}

}  // namespace sorvane
