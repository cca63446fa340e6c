#include "core/command_installers.h"
#include "exports/export_frame.h"
#include "exports/geojson_writer.h"
#include "exports/ggz_writer.h"
#include "exports/gpx_writer.h"
#include "exports/html_tour_writer.h"
#include "exports/kml_writer.h"
#include "exports/page_files.h"
#include "exports/poi_csv_writer.h"

namespace sorvane {

void install_export_commands(CommandTable& t) {
    using namespace exports;
    t.implement("export_gpx_file", [](CommandCall& c) {
        const bool zip = c.opt_bool("asZip").value_or(false);
        return run_cache_export(c, CacheExport{zip ? "GPX (ZIP)" : "GPX", zip ? "zip" : "gpx", write_gpx_export});
    });
    t.implement("export_ggz_file",
                [](CommandCall& c) { return run_cache_export(c, CacheExport{"Garmin GGZ", "ggz", write_ggz_export}); });
    t.implement("export_kml_file", export_kml_file);
    t.implement("export_geojson_file", [](CommandCall& c) {
        return run_cache_export(c, CacheExport{"GeoJSON", "geojson", write_geojson_export});
    });
    t.implement("export_garmin_poi_csv_file", [](CommandCall& c) {
        return run_cache_export(c, CacheExport{"Garmin POI-CSV", "csv", write_poi_csv_export});
    });
    t.implement("export_html_tour_file", [](CommandCall& c) {
        return run_cache_export(c, CacheExport{"HTML", "html", write_html_tour_export});
    });
    t.implement("export_csv_file", export_csv_file);
    t.implement("export_stats_html_file", export_stats_html_file);
}

}  // namespace sorvane
