#pragma once
// A test application with an open collection, an output folder, helpers that
// put rows in with plain SQL, and readers of what an export wrote (files, ZIP
// entries, the tools that read the formats back).
#include "db/sqlite.h"
#include "util/json.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sorvane::exports::test {

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& content);

struct ZipEntry {
    std::string name;
    std::string data;
    uint32_t crc = 0;
    uint16_t method = 0;
    uint16_t dos_time = 0;
    uint16_t dos_date = 0;
    uint32_t external_attributes = 0;
    bool zip64 = false;  // a ZIP64 extra field in the local header
};
// Every entry in archive order, read with libzip and from the raw headers.
std::vector<ZipEntry> read_zip(const std::filesystem::path& path);

struct ToolRun {
    int status = -1;
    std::string output;  // stdout and stderr
};
// Runs a shell command line (arguments quoted by the caller).
ToolRun run_tool(const std::string& command_line);
std::string shell_quoted(const std::filesystem::path& path);

// The rows gpsbabel reads from a GPX file (-o unicsv): a geocache has a type.
struct UnicsvRow {
    std::string name, lat, lon, type;
};
std::vector<UnicsvRow> gpsbabel_rows(const std::filesystem::path& gpx);

// xmllint --schema against the test's GPX wrapper (GPX 1.0, Groundspeak and a
// lax GSAK stub) or the KML 2.2 schema; answers xmllint's output when invalid.
std::string gpx_schema_errors(const std::filesystem::path& file);
std::string kml_schema_errors(const std::filesystem::path& file);

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override;

    db::Connection& conn();
    void exec(const std::string& sql);
    // A cache at 50.5/8.25 named `name`; further columns as "column = value" SQL.
    void add_cache(const std::string& code, const std::string& name = "Cache", const std::string& assignments = "");
    void add_log(const std::string& code, const std::string& log_id, const std::string& date,
                 const std::string& assignments = "");
    void add_attribute(const std::string& code, int64_t attribute_id, bool inc, const std::string& name);
    void add_waypoint(const std::string& code, const std::string& parent, const std::string& assignments = "");

    // Three caches and their rows, reaching every optional branch of the writers:
    // GC1FULL (every field), GC2BARE (only what is required), GC3ARCH (archived,
    // found, disabled, with waypoints).
    void add_sample_caches();
    static std::vector<std::string> sample_codes() { return {"GC1FULL", "GC2BARE", "GC3ARCH"}; }

    std::string out(const std::string& name) const { return (files.path() / name).string(); }

    sorvane::testing::TestApp t;
    sorvane::testing::TempDir files;
};

}  // namespace sorvane::exports::test
