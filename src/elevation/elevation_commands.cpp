/*
 * Registers the commands for elevation runs, region downloads, tile status, tile removal and
 * cancelling. The four Blocking handlers run their work through guarded, which settles the text of
 * a failure. The cancel command shares ElevationFetchState with the run and the region download:
 * it raises the flag, and they poll it.
 */
#include "core/app.h"
#include "elevation/elevation_state.h"
#include "elevation/elevation_commands.h"
#include "core/user_error.h"
#include "elevation/fetch_run.h"
#include "elevation/regions.h"

#include <fmt/format.h>

namespace sorvane {

namespace {

// The text of a failure that is not the user's: the blocking work itself broke.
template <typename F>
Json guarded(const char* step, F&& work) {
    try {
        return work();
    } catch (const UserError&) {
        // A UserError already has its final text and passes unchanged; other standard exceptions
        // get the step put in front of their message.
        throw;
    } catch (const std::exception& e) {
        throw UserError(fmt::format("{}: {}", step, e.what()));
    }
}

}  // namespace

void add_elevation_commands(CommandTable& t) {
    t.add("fetch_elevations", CommandKind::Blocking,
          {{"request", ArgType::Record, elevation::fetch_elevations_request_reader()}},
          [](CommandCall& c) -> Json {
        return guarded("Kachel-Berechnung abgebrochen", [&] {
            return elevation::fetch_elevations(c.app, elevation::fetch_elevations_request_from_json(c.record("request")));
        });
    });
    t.add("download_dem_region", CommandKind::Blocking, {{"regionId", ArgType::String}}, [](CommandCall& c) -> Json {
        return guarded("Kachel-Verarbeitung abgebrochen", [&] { return elevation::download_dem_region(c.app, c.str("regionId")); });
    });
    t.add("get_dem_status", CommandKind::Blocking, {{"neededTiles", ArgType::ListString}}, [](CommandCall& c) -> Json {
        return guarded("DEM-Status konnte nicht ermittelt werden",
                       [&] { return elevation::get_dem_status(c.app, c.strings("neededTiles")); });
    });
    t.add("clear_dem_tiles", CommandKind::Blocking, {}, [](CommandCall& c) -> Json {
        return guarded("DEM-Kacheln konnten nicht gelöscht werden", [&] { return Json(elevation::clear_dem_tiles(c.app)); });
    });
    t.add("cancel_elevation_fetch", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        // Returns without waiting for the work to stop. The flag stays raised until the next run
        // or region download clears it at its start.
        c.app.subsystem<ElevationFetchState>().cancel.exchange(true);
        return nullptr;
    });
}

}  // namespace sorvane
