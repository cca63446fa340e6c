// What other programs make of the exports: every GPX and KML against its
// schema, and gpsbabel and GDAL reading the files back with one feature per
// cache and waypoint.
#include "export_fixture.h"

#include <pugixml.hpp>

#include <regex>
#include <set>

namespace sorvane::exports::test {
namespace {

namespace fs = std::filesystem;

// Each test starts from the same sample caches and exports them through the app's commands. The
// files made are then handed to outside programs or schema checks.
class ReadBackTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        add_sample_caches();
    }
    // `args` is taken by value because the target path and the sample codes are written into it. A
    // caller passes just the options of the format, and the test gets the command's result back.
    Json export_to(const std::string& command, const std::string& file, Json args = Json::object()) {
        args["path"] = out(file);
        args["gcCodes"] = sample_codes();
        return t.ok(command, args);
    }
    // Extracts a ZIP entry into the output folder.
    fs::path extract(const std::string& archive, const std::string& entry, const std::string& as) {
        // When no entry has the name, nothing is written and the returned path is still the one
        // asked for, so the check made on that path is what notices the lack.
        for (const ZipEntry& e : read_zip(out(archive)))
            if (e.name == entry) write_file(out(as), e.data);
        return out(as);
    }
    // Feature count of every layer `ogrinfo -al -so` reports.
    int ogr_features(const std::string& source, const std::string& options = "") {
        // The source goes into the command line as it stands, so callers quote the path
        // themselves. That lets them add a layer name behind it, as in `'all.gpx' waypoints`.
        const ToolRun r = run_tool("ogrinfo -ro -al -so " + options + " " + source);
        EXPECT_EQ(r.status, 0) << r.output;
        int total = 0;
        static const std::regex count("Feature Count: ([0-9]+)");
        // Each layer prints a count line of its own, and the counts are added up: two layers with
        // 4 and 2 features give 6. Output without such a line gives 0.
        for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), count); it != std::sregex_iterator(); ++it)
            total += std::stoi((*it)[1]);
        return total;
    }
};

TEST_F(ReadBackTest, EveryGpxAndKmlPassesItsSchema) {
    export_to("export_gpx_file", "all.gpx");
    export_to("export_gpx_file", "split.gpx", {{"separateWaypointsFile", true}});
    export_to("export_gpx_file", "packed.zip", {{"separateWaypointsFile", true}, {"asZip", true}});
    export_to("export_ggz_file", "caches.ggz");
    export_to("export_kml_file", "plain.kml", {{"docName", "D"}, {"lang", "de"}});
    export_to("export_kml_file", "packed.kmz", {{"docName", "D"}, {"lang", "en"}});
    // Building this list also unpacks the archives, so it has to come after the exports. Each
    // extracted file gets a name of its own, which keeps the checks from reading one another's
    // files. Inside the ZIP the names follow the archive: packed.gpx and packed_wpts.gpx.
    const std::vector<fs::path> gpx = {out("all.gpx"), out("split.gpx"), out("split_wpts.gpx"),
                                       extract("packed.zip", "packed.gpx", "zip-main.gpx"),
                                       extract("packed.zip", "packed_wpts.gpx", "zip-wpts.gpx"),
                                       extract("caches.ggz", "data/caches_001.gpx", "ggz-data.gpx")};
    // The helper returns the error text, so comparing with an empty string prints the schema's
    // complaint when a file fails.
    for (const fs::path& file : gpx) EXPECT_EQ(gpx_schema_errors(file), "") << file;
    for (const fs::path& file : {fs::path(out("plain.kml")), extract("packed.kmz", "doc.kml", "kmz-doc.kml")})
        EXPECT_EQ(kml_schema_errors(file), "") << file;
    pugi::xml_document index;
    // The index is taken to be the last entry of the archive, behind the GPX data. It is checked
    // for well-formed XML only, not against a schema.
    const std::string text = read_zip(out("caches.ggz")).back().data;
    EXPECT_TRUE(index.load_buffer(text.data(), text.size())) << "GGZ index is not well-formed";
}

TEST_F(ReadBackTest, GpsbabelReadsCodesCoordinatesAndTypes) {
    export_to("export_gpx_file", "all.gpx");
    const std::vector<UnicsvRow> rows = gpsbabel_rows(out("all.gpx"));
    std::vector<std::string> seen;
    // An empty type marks a waypoint row; caches carry their type's name.
    for (const UnicsvRow& row : rows)
        seen.push_back(row.name + " " + row.lat + " " + row.lon + " " + (row.type.empty() ? "waypoint" : row.type));
    // Comparing vectors fixes the order too: the three caches first, then their three waypoints,
    // with coordinates at six decimals.
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "GC1FULL 50.123456 8.500000 Multi-cache", "GC2BARE -33.500000 -70.250000 Traditional Cache",
                        "GC3ARCH 50.500000 8.250000 Event Cache", "PK1FULL 50.501000 8.251000 waypoint",
                        "ST1FULL 50.110000 8.490000 waypoint", "RE3ARCH 50.501000 8.251000 waypoint"}));
}

TEST_F(ReadBackTest, GdalReadsOneFeaturePerCacheAndWaypoint) {
    export_to("export_gpx_file", "all.gpx");
    export_to("export_kml_file", "plain.kml", {{"docName", "D"}, {"lang", "de"}});
    export_to("export_kml_file", "packed.kmz", {{"docName", "D"}, {"lang", "de"}});
    export_to("export_geojson_file", "caches.geojson");
    export_to("export_garmin_poi_csv_file", "poi.csv");
    export_to("export_ggz_file", "caches.ggz");
    // GDAL shows a GPX file as several layers, so the count is limited to `waypoints`. The six are
    // the three caches and three waypoints.
    EXPECT_EQ(ogr_features(shell_quoted(out("all.gpx")) + " waypoints"), 6);
    EXPECT_EQ(ogr_features(shell_quoted(out("plain.kml"))), 6);
    EXPECT_EQ(ogr_features(shell_quoted(out("packed.kmz"))), 6);
    EXPECT_EQ(ogr_features(shell_quoted(out("caches.geojson"))), 6);
    // The braces tell GDAL where the archive's path ends, which it can't see from the .ggz
    // extension.
    EXPECT_EQ(ogr_features(shell_quoted("/vsizip/{" + out("caches.ggz") + "}/data/caches_001.gpx") + " waypoints"), 6);
    // HEADERS=NO keeps the first row a feature; read as column names it would leave five.
    EXPECT_EQ(ogr_features(shell_quoted(out("poi.csv")), "-oo HEADERS=NO"), 6);
    // A name with a comma stays one field.
    const ToolRun csv = run_tool("ogrinfo -ro -al -oo HEADERS=NO " + shell_quoted(out("poi.csv")));
    // Without `-so` the features are printed with their values. As there is no header row, columns
    // are named by position, and `field_3` is the third.
    EXPECT_NE(csv.output.find("field_3 (String) = GC1FULL Fuchs & Hase <Runde>"), std::string::npos) << csv.output;
}

}  // namespace
}  // namespace sorvane::exports::test
