/*
 * Registers the export commands with their argument lists and binds each to its handler. Most
 * cache formats pass a label, a default extension and a writer to run_cache_export, which loads
 * the caches and calls that writer; the rest name a handler of their own. All are registered as
 * Blocking.
 */
#include "exports/export_commands.h"
#include "exports/export_frame.h"
#include "exports/geojson_writer.h"
#include "exports/ggz_writer.h"
#include "exports/gpx_writer.h"
#include "exports/html_tour_writer.h"
#include "exports/kml_writer.h"
#include "exports/page_files.h"
#include "exports/poi_csv_writer.h"

namespace sorvane {

void add_export_commands(CommandTable& t) {
    using namespace exports;
    // The shared frame looks up "path" and "gcCodes" by these exact names, so they must stay the
    // same here and there.
    t.add("export_gpx_file", CommandKind::Blocking,
          {{"path", ArgType::String}, {"gcCodes", ArgType::ListString}, {"includeWaypoints", ArgType::OptBool},
           {"separateWaypointsFile", ArgType::OptBool}, {"asZip", ArgType::OptBool}},
          [](CommandCall& c) {
        const bool zip = c.opt_bool("asZip").value_or(false);
        // The extension is added only to a path without one: with asZip "tour" becomes "tour.zip",
        // while "tour.gpx" keeps its name. The writer is the same either way and receives the call
        // with its options through ExportJob.
        return run_cache_export(c, CacheExport{zip ? "GPX (ZIP)" : "GPX", zip ? "zip" : "gpx", write_gpx_export});
    });
    t.add("export_ggz_file", CommandKind::Blocking,
          {{"path", ArgType::String}, {"gcCodes", ArgType::ListString}},
          [](CommandCall& c) { return run_cache_export(c, CacheExport{"Garmin GGZ", "ggz", write_ggz_export}); });
    t.add("export_kml_file", CommandKind::Blocking,
          {{"path", ArgType::String}, {"gcCodes", ArgType::ListString}, {"docName", ArgType::String},
           {"lang", ArgType::String}},
          export_kml_file);
    t.add("export_geojson_file", CommandKind::Blocking,
          {{"path", ArgType::String}, {"gcCodes", ArgType::ListString}},
          [](CommandCall& c) {
        return run_cache_export(c, CacheExport{"GeoJSON", "geojson", write_geojson_export});
    });
    t.add("export_garmin_poi_csv_file", CommandKind::Blocking,
          {{"path", ArgType::String}, {"gcCodes", ArgType::ListString}},
          [](CommandCall& c) {
        return run_cache_export(c, CacheExport{"Garmin POI-CSV", "csv", write_poi_csv_export});
    });
    t.add("export_html_tour_file", CommandKind::Blocking,
          {{"path", ArgType::String}, {"gcCodes", ArgType::ListString}, {"title", ArgType::String},
           {"lang", ArgType::String}},
          [](CommandCall& c) {
        // title and lang are not read here; they reach the writer inside the call.
        return run_cache_export(c, CacheExport{"HTML", "html", write_html_tour_export});
    });
    // This command and the next take finished text in "content" instead of cache codes.
    t.add("export_csv_file", CommandKind::Blocking,
          {{"path", ArgType::String}, {"content", ArgType::String}},
          export_csv_file);
    t.add("export_stats_html_file", CommandKind::Blocking,
          {{"path", ArgType::String}, {"content", ArgType::String}},
          export_stats_html_file);
}

}  // namespace sorvane
