#pragma once
// A test application with an open, empty collection and helpers that put
// rows into it with plain SQL.
#include "db/sqlite.h"
#include "util/json.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane::caches::test {

// The error log drops a message equal to the one just written; a test that
// expects an entry of a common text writes a different one first.
void separate_log_entries();

// Entries of the app's error.log under this category.
int error_log_entries(sorvane::testing::TestApp& app, const std::string& category);

class CacheStoreTest : public ::testing::Test {
protected:
    void SetUp() override;

    db::Connection& conn();
    void exec(const std::string& sql);
    int64_t query_int(const std::string& sql);
    std::string query_text(const std::string& sql);

    // A cache with the given code and name at 50/8; further columns as SQL
    // "column = value" assignments applied afterwards, e.g. "found = 1".
    void add_cache(const std::string& code, const std::string& name = "Cache", const std::string& assignments = "");
    void add_log(const std::string& code, const std::string& log_id, const std::string& date, const std::string& type,
                 const std::string& finder = "someone");
    void add_attribute(const std::string& code, int64_t attribute_id, bool inc, const std::string& name);
    void add_waypoint(const std::string& code, const std::string& parent);

    int error_log_entries(const std::string& category) { return caches::test::error_log_entries(t, category); }

    sorvane::testing::TestApp t;
};

// An UpdateGeocache as the editor sends it: all 30 keys.
Json update_data(const std::string& code, const std::string& name = "Name");

// A BulkUpdateCachesRequest with every flag false.
Json bulk_request(const Json& codes);

// A SaveWaypointRequest with all ten keys.
Json waypoint_request(const std::string& parent, const std::string& code = "");

// A JSON fixture file as compact text, its key order kept.
std::string fixture_json_text(const std::string& name);

}  // namespace sorvane::caches::test
