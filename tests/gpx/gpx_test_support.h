#pragma once
// Small helpers shared by the GPX reader tests.
#include "gpx/gpx_parser.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::gpx::test {

// A file of tests/gpx/fixtures, and one of the shared test data beside the
// project. (Own lookup, so these tests need nothing of the application.)
std::filesystem::path fixture(const std::string& name);
std::filesystem::path shared_file(const std::string& relative);

// Parses `wpts` (wpt elements and whatever else) inside a GPX 1.0 root that
// declares the usual prefixes groundspeak: and gsak:.
GpxReadResult parse_wpts(const std::string& wpts, const std::optional<std::string>& cacher_name = std::nullopt);

// The only cache of `wpts`; fails the test when there is not exactly one.
GpxCache parse_one_cache(const std::string& wpts, const std::optional<std::string>& cacher_name = std::nullopt);
GpxWaypoint parse_one_waypoint(const std::string& wpts);

// The text of the GpxReadError that reading the file or the text throws, or
// "(no error)".
std::string read_error_of_file(const std::filesystem::path& path);
std::string read_error_of_text(const std::string& text);

// The lines of a small CSV file, without its header, split at commas.
std::vector<std::vector<std::string>> read_csv_rows(const std::filesystem::path& path);

}  // namespace sorvane::gpx::test
