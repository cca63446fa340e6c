// Every format byte for byte against a reviewed golden file, from a small
// collection that reaches each optional branch of the writers. Set
// SORVANE_UPDATE_GOLDEN=1 to write the files anew (then review the diff).
#include "export_fixture.h"
#include "../caches/one_by_one_loading.h"

#include <clocale>
#include <cstdlib>

namespace sorvane::exports::test {
namespace {

namespace fs = std::filesystem;

struct GoldenCase {
    std::string label;
    std::string command;
    Json args;                      // path and gcCodes are added
    std::string file;               // the export's file name in the output folder
    std::vector<std::string> golden;  // golden name per output: the file, or ZIP entries in order
};

fs::path golden_path(const std::string& name) { return sorvane::testing::source_path("tests/exports/golden/" + name); }

void expect_golden(const std::string& name, const std::string& actual) {
    if (std::getenv("SORVANE_UPDATE_GOLDEN")) {
        fs::create_directories(golden_path(name).parent_path());
        write_file(golden_path(name), actual);
        return;
    }
    ASSERT_TRUE(fs::exists(golden_path(name))) << name;
    EXPECT_EQ(actual, read_file(golden_path(name))) << "differs from golden file " << name;
}

const std::vector<GoldenCase>& golden_cases() {
    static const std::vector<GoldenCase> cases = {
        {"GPX with waypoints", "export_gpx_file", Json::object(), "all.gpx", {"all.gpx"}},
        {"GPX, separate waypoint file", "export_gpx_file", {{"separateWaypointsFile", true}}, "split.gpx",
         {"split.gpx", "split_wpts.gpx"}},
        {"GPX as ZIP", "export_gpx_file", {{"separateWaypointsFile", true}, {"asZip", true}}, "packed.zip",
         {"split.gpx", "split_wpts.gpx"}},
        {"GGZ", "export_ggz_file", Json::object(), "caches.ggz", {"ggz_caches_001.gpx", "ggz_index.xml"}},
        {"GeoJSON", "export_geojson_file", Json::object(), "caches.geojson", {"caches.geojson"}},
        {"Garmin POI CSV", "export_garmin_poi_csv_file", Json::object(), "poi.csv", {"poi.csv"}},
        {"HTML tour, German", "export_html_tour_file", {{"title", "Runde <1> & mehr"}, {"lang", "de"}}, "tour.html",
         {"tour_de.html"}},
        {"HTML tour, English", "export_html_tour_file", {{"title", "Round"}, {"lang", "EN"}}, "tour_en.html",
         {"tour_en.html"}},
        {"KML, German", "export_kml_file", {{"docName", "Bestand & Co"}, {"lang", "de"}}, "caches.kml",
         {"caches_de.kml"}},
        {"KMZ, English", "export_kml_file", {{"docName", "Bestand"}, {"lang", "en"}}, "caches.kmz", {"caches_en.kml"}},
    };
    return cases;
}

class GoldenTest : public ExportTest {
protected:
    void run_all_cases() {
        add_sample_caches();
        for (const GoldenCase& c : golden_cases()) {
            SCOPED_TRACE(c.label);
            Json args = c.args;
            args["path"] = out(c.file);
            args["gcCodes"] = sample_codes();
            const Json result = t.ok(c.command, args);
            EXPECT_EQ(result["path"], out(c.file));
            EXPECT_EQ(result["cachesExported"], 3);
            const std::string ext = fs::path(c.file).extension().string();
            if (ext == ".zip" || ext == ".ggz" || ext == ".kmz") {
                const std::vector<ZipEntry> entries = read_zip(out(c.file));
                ASSERT_EQ(entries.size(), c.golden.size());
                for (size_t i = 0; i < entries.size(); ++i) expect_golden(c.golden[i], entries[i].data);
            } else {
                expect_golden(c.golden[0], read_file(out(c.file)));
                for (size_t i = 1; i < c.golden.size(); ++i) expect_golden(c.golden[i], read_file(out(c.golden[i])));
            }
        }
    }
};

TEST_F(GoldenTest, EveryFormatMatchesItsGoldenFile) { run_all_cases(); }

// What the writers were given: the batched loader's caches are the detail
// loaders', code by code, also for a repeat and an unknown code.
TEST_F(GoldenTest, TheLoadedCachesAreTheDetailLoadersOnes) {
    std::vector<std::string> codes = sample_codes();
    codes.insert(codes.begin() + 1, {"GC404", sample_codes().back()});
    EXPECT_EQ(caches::test::full_caches_text(caches::load_full_caches(conn(), codes)),
              caches::test::full_caches_text(caches::test::load_one_by_one(conn(), codes)));
}

// GTK sets the process locale from the environment; no number may follow it.
TEST_F(GoldenTest, ACommaLocaleChangesNoNumber) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    std::locale::global(std::locale("de_DE.UTF-8"));
    run_all_cases();
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace sorvane::exports::test
