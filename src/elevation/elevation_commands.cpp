#include "core/app.h"
#include "core/command_installers.h"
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
        throw;
    } catch (const std::exception& e) {
        throw UserError(fmt::format("{}: {}", step, e.what()));
    }
}

}  // namespace

void install_elevation_commands(CommandTable& t) {
    t.set_record_reader("fetch_elevations", "request", elevation::fetch_elevations_request_reader());
    t.implement("fetch_elevations", [](CommandCall& c) -> Json {
        return guarded("Kachel-Berechnung abgebrochen", [&] {
            return elevation::fetch_elevations(c.app, elevation::fetch_elevations_request_from_json(c.record("request")));
        });
    });
    t.implement("download_dem_region", [](CommandCall& c) -> Json {
        return guarded("Kachel-Verarbeitung abgebrochen", [&] { return elevation::download_dem_region(c.app, c.str("regionId")); });
    });
    t.implement("get_dem_status", [](CommandCall& c) -> Json {
        return guarded("DEM-Status konnte nicht ermittelt werden",
                       [&] { return elevation::get_dem_status(c.app, c.strings("neededTiles")); });
    });
    t.implement("clear_dem_tiles", [](CommandCall& c) -> Json {
        return guarded("DEM-Kacheln konnten nicht gelöscht werden", [&] { return Json(elevation::clear_dem_tiles(c.app)); });
    });
    t.implement("cancel_elevation_fetch", [](CommandCall& c) -> Json {
        c.app.elevation().cancel.exchange(true);
        return nullptr;
    });
}

}  // namespace sorvane
