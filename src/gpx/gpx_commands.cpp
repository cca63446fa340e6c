/*
 * Registers the two import commands and maps their arguments to the import functions. The file
 * import runs as a blocking command and leaves locking to the code it calls, while the code import
 * runs synchronously and takes the state lock itself.
 */
#include "gpx/gc_code_import.h"
#include "gpx/gpx_import.h"
#include "core/import_summary.h"
#include "core/app.h"
#include "gpx/gpx_commands.h"
#include "db/fts/description_drainer.h"

namespace sorvane {

void add_gpx_commands(CommandTable& t) {
    t.add("import_gpx_files", CommandKind::Blocking,
          {{"paths", ArgType::ListString}, {"fromBrowser", ArgType::OptBool}, {"pageFavoritePoints", ArgType::OptI64},
           {"pageFavoriteGcCode", ArgType::OptString}},
          [](CommandCall& c) -> Json {
        return answer_import("import.gpx", [&] {
            gpx::GpxImportRequest request;
            request.paths = c.strings("paths");
            request.from_browser = c.opt_bool("fromBrowser").value_or(false);
            request.page_favorite_points = c.opt_i64("pageFavoritePoints");
            request.page_favorite_gc_code = c.opt_str("pageFavoriteGcCode");
            return gpx::import_gpx_files(c.app, request);
        });
    });

    t.add("import_gc_codes", CommandKind::Sync,
          {{"gcCodes", ArgType::ListString}, {"userData1", ArgType::OptString}},
          [](CommandCall& c) -> Json {
        // Held until the result is built: import_gc_codes requires the lock, and the drainer is
        // started with the same locked state.
        auto state = c.app.state().lock();
        auto result = gpx::import_gc_codes(*state, c.strings("gcCodes"), c.opt_str("userData1"));
        // Comes after the import has committed its rows; an import that throws does not get here.
        fts::description_drainer(c.app).start_if_pending(*state);
        return gpx::gc_code_import_to_json(result);
    });
}

}  // namespace sorvane
