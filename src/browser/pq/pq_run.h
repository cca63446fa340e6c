#pragma once
// The pocket-query import run: started by gc_browser_start_pq_import with the
// settings, it stores them in the collection, opens the site's pocket-query
// page in a tab (or leaves it as the browser's pending start page) and runs a
// worker on the blocking pool that downloads the selected queries through the
// tab, imports them into the collection it began in and runs the housekeeping.
// It reports through gc-browser-pq-status; at most one run exists at a time.
#include "core/online_services.h"
#include "db/pq_settings.h"

#include <string>

namespace sorvane {
class App;
}

namespace sorvane::browser::pq {

// The site's pocket-query page.
std::string pocket_query_page(const SiteOrigins& sites);

// Starts a run (a running one is told to stop). Throws UserError with the
// start's failures, after an "error" status when "opening" was sent.
void start_pq_import(App& app, const db::PqHousekeepingSettings& settings);

// Ends the running run, if any: its job goes, "cancelled" is sent at once.
void cancel_pq_import(App& app);

// Workers that have not ended yet (tests wait for none).
int running_pq_imports();

}  // namespace sorvane::browser::pq
