/*
 * Seeds and inspects the collection of a test application. Rows go in by plain SQL on the
 * application's own connection, past the commands under test, which then find them as stored data.
 * SetUp creates the collection, and whatever goes through conn() relies on it having run. The free
 * functions supply what surrounds a command call: request bodies with their keys present, which a
 * test then alters one by one, counts from the error log, and expected answers from disk.
 */
#include "cache_fixture.h"

#include "core/error_log.h"

#include <fstream>
#include <iterator>

namespace sorvane::caches::test {

void CacheStoreTest::SetUp() { t.ok("create_database", {{"name", "test"}}); }

// The state lock is a temporary that ends with this statement, so callers use the reference
// without holding it. The connection is dereferenced unchecked: a collection must be open.
db::Connection& CacheStoreTest::conn() { return *t.app().state().lock()->connection; }

void CacheStoreTest::exec(const std::string& sql) { conn().exec(sql); }

// A missing value becomes -1, so it cannot pass for a count of 0. A stored -1 would look the same.
int64_t CacheStoreTest::query_int(const std::string& sql) { return conn().query_int(sql).value_or(-1); }

std::string CacheStoreTest::query_text(const std::string& sql) { return conn().query_text(sql).value_or("<null>"); }

void CacheStoreTest::add_cache(const std::string& code, const std::string& name, const std::string& assignments) {
    conn().prepare("INSERT INTO caches (gc_code, name, lat, lon) VALUES (?1, ?2, 50, 8)").bind(1, code).bind(2, name).run();
    // The assignments are pasted in as SQL, so text values need their own quotes; the code alone
    // is bound. With an empty string there would be nothing after SET, hence the check.
    if (!assignments.empty())
        conn().prepare("UPDATE caches SET " + assignments + " WHERE gc_code = ?1").bind(1, code).run();
}

// The code is not checked against the stored caches; tests use this to store logs whose cache does
// not exist.
void CacheStoreTest::add_log(const std::string& code, const std::string& log_id, const std::string& date,
                             const std::string& type, const std::string& finder) {
    conn()
        .prepare("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) VALUES (?1, ?2, ?3, ?4, ?5, 'text')")
        .bind(1, log_id)
        .bind(2, code)
        .bind(3, date)
        .bind(4, type)
        .bind(5, finder)
        .run();
}

void CacheStoreTest::add_attribute(const std::string& code, int64_t attribute_id, bool inc, const std::string& name) {
    conn()
        .prepare("INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, code)
        .bind(2, attribute_id)
        .bind(3, inc)
        .bind(4, name)
        .run();
}

void CacheStoreTest::add_waypoint(const std::string& code, const std::string& parent) {
    // The code is bound once and used twice, as code and as name. The position differs from the
    // 50/8 of add_cache.
    conn()
        .prepare("INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES (?1, ?2, ?1, 50.1, 8.1)")
        .bind(1, code)
        .bind(2, parent)
        .run();
}

void separate_log_entries() {
    // Static, so that the number goes on rising across the tests of one process. Two equal
    // separators in a row would themselves be dropped.
    static int n = 0;
    write_error_log("test", "separator " + std::to_string(++n));
}

// Counts the tag wherever it stands in the file, inside a message text too. A log that does not
// exist yet reads as empty and gives 0.
int error_log_entries(sorvane::testing::TestApp& app, const std::string& category) {
    std::ifstream in(app.data_dir() / "error.log", std::ios::binary);
    std::string log(std::istreambuf_iterator<char>(in), {});
    int n = 0;
    const std::string tag = "[" + category + "]";
    for (size_t at = log.find(tag); at != std::string::npos; at = log.find(tag, at + 1)) ++n;
    return n;
}

// The position is the one add_cache stores, so unchanged data is not a move of the cache. Null
// attributes leave the stored attribute rows as they are.
Json update_data(const std::string& code, const std::string& name) {
    return Json{{"gcCode", code},
                {"name", name},
                {"cacheType", "Traditional Cache"},
                {"container", "Small"},
                {"difficulty", 2.5},
                {"terrain", 1.5},
                {"favoritePoints", 3},
                {"lat", 50.0},
                {"lon", 8.0},
                {"elevation", nullptr},
                {"hasCorrectedCoords", false},
                {"owner", "Owner"},
                {"placedDate", "2020-01-02"},
                {"country", "Germany"},
                {"state", "Hessen"},
                {"available", true},
                {"archived", false},
                {"found", false},
                {"foundDate", nullptr},
                {"shortDescription", "short"},
                {"longDescription", "long"},
                {"encodedHints", "hint"},
                {"url", nullptr},
                {"userData1", nullptr},
                {"userData2", nullptr},
                {"userData3", nullptr},
                {"userData4", nullptr},
                {"userFlag", false},
                {"personalNote", nullptr},
                {"attributes", nullptr}};
}

Json bulk_request(const Json& codes) {
    Json r{{"gcCodes", codes}};
    for (const char* key : {"setUserData1", "setUserData2", "setUserData3", "setUserData4", "setFound", "found",
                            "setFoundDate", "setStatus", "available", "archived", "setUserFlag", "userFlag"})
        r[key] = false;
    // The values are present as null, so a test turns on a setter and fills in its value without
    // adding keys.
    for (const char* key : {"userData1", "userData2", "userData3", "userData4", "foundDate"}) r[key] = nullptr;
    return r;
}

Json waypoint_request(const std::string& parent, const std::string& code) {
    return Json{{"originalCode", nullptr}, {"code", code},  {"parentGcCode", parent}, {"prefix", ""},
                {"name", ""},              {"waypointType", ""}, {"lat", 50.5},        {"lon", 8.5},
                {"comment", nullptr},      {"url", nullptr}};
}

std::string fixture_json_text(const std::string& name) {
    std::ifstream in(sorvane::testing::source_path("tests/caches/fixtures/" + name), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Parsing and writing again removes the layout of the file, so a fixture may be indented and
    // still match an answer's text.
    return to_json_text(parse_json_strict(text));
}

}  // namespace sorvane::caches::test
