/*
 * Runs the GPX reader for the tests on a file, a whole text or a wpt fragment wrapped in a root
 * element, and gives back the records or the error text. The single-record helpers build on
 * parse_wpts, and both error helpers share one catch block. Test data is found through the source
 * root or the shared test data folder.
 */
#include "gpx_test_support.h"

#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sorvane::gpx::test {

namespace {

// Without the environment variable the fixtures are looked up from the working directory, which
// must then be the project root.
std::filesystem::path source_root() {
    const char* root = std::getenv("SORVANE_SOURCE_DIR");
    return root ? std::filesystem::path(root) : std::filesystem::current_path();
}

// Only a GpxReadError becomes text; another exception type passes through to the calling test.
template <typename Read>
std::string read_error_of(Read&& read) {
    try {
        read();
    } catch (const GpxReadError& error) {
        return error.what();
    }
    return "(no error)";
}

}  // namespace

std::string read_error_of_file(const std::filesystem::path& path) {
    return read_error_of([&] { read_gpx_file(path, std::nullopt); });
}

std::string read_error_of_text(const std::string& text) {
    return read_error_of([&] { parse_gpx_text(text, std::nullopt); });
}

std::filesystem::path fixture(const std::string& name) { return source_root() / "tests/gpx/fixtures" / name; }

std::filesystem::path shared_file(const std::string& relative) { return testing::shared_testdata(relative); }

GpxReadResult parse_wpts(const std::string& wpts, const std::optional<std::string>& cacher_name) {
    return parse_gpx_text(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\""
        " xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\" xmlns:gsak=\"http://www.gsak.net/xmlv1/6\">\n" +
            wpts + "\n</gpx>\n",
        cacher_name);
}

// EXPECT lets the function go on after a failure, so an empty record is returned when there is
// none: front() on an empty vector would be undefined.
GpxCache parse_one_cache(const std::string& wpts, const std::optional<std::string>& cacher_name) {
    GpxReadResult result = parse_wpts(wpts, cacher_name);
    EXPECT_EQ(result.caches.size(), 1u) << wpts;
    EXPECT_TRUE(result.waypoints.empty()) << wpts;
    return result.caches.empty() ? GpxCache{} : result.caches.front();
}

GpxWaypoint parse_one_waypoint(const std::string& wpts) {
    GpxReadResult result = parse_wpts(wpts);
    EXPECT_EQ(result.waypoints.size(), 1u) << wpts;
    EXPECT_TRUE(result.caches.empty()) << wpts;
    return result.waypoints.empty() ? GpxWaypoint{} : result.waypoints.front();
}

std::vector<std::vector<std::string>> read_csv_rows(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<std::vector<std::string>> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        // With CRLF line ends the carriage return would otherwise stick to the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, ',')) fields.push_back(field);
        // getline yields nothing after a final comma: "a,b," gives two fields. The empty third is
        // added so that callers can index the last column.
        if (!line.empty() && line.back() == ',') fields.emplace_back();
        rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace sorvane::gpx::test
