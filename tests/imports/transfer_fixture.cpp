/*
 * Builds small collections with plain SQL and reads them back, so that a transfer's result is
 * checked without the code under test. The source is the application's active collection, reached
 * through its own connection, while targets are separate files in the same folder, opened anew for
 * each check. `SetUp` must run before `source` is used, and a derived fixture has to call it
 * first.
 */
#include "transfer_fixture.h"

#include "db/schema.h"
#include "core/app_state.h"

#include <fstream>
#include <iterator>

namespace sorvane::imports::test {

void insert_cache(db::Connection& conn, const std::string& code, const std::string& assignments,
                  const std::string& imported_at) {
    // ?1 is used twice, so a new cache's name equals its code until an assignment changes it.
    conn.prepare("INSERT INTO caches (gc_code, name, lat, lon, imported_at) VALUES (?1, ?1, 50, 8, ?2)")
        .bind(1, code)
        .bind(2, imported_at)
        .run();
    // The pairs are pasted in as SQL, so text values need their own quotes. Running after the
    // insert, they can also replace `imported_at`.
    if (!assignments.empty()) conn.prepare("UPDATE caches SET " + assignments + " WHERE gc_code = ?1").bind(1, code).run();
}

void insert_waypoint(db::Connection& conn, const std::string& code, const std::string& parent) {
    conn.prepare("INSERT INTO waypoints (code, parent_gc_code, name, lat, lon) VALUES (?1, ?2, ?1, 50.1, 8.1)")
        .bind(1, code)
        .bind(2, parent)
        .run();
}

void insert_log(db::Connection& conn, const std::string& log_id, const std::string& code, const std::string& text) {
    conn.prepare("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text) "
                 "VALUES (?1, ?2, '2024-01-01', 'Found it', 'someone', ?3)")
        .bind(1, log_id)
        .bind(2, code)
        .bind(3, text)
        .run();
}

void insert_attribute(db::Connection& conn, const std::string& code, int64_t id, const std::string& name) {
    conn.prepare("INSERT INTO cache_attributes (gc_code, attribute_id, inc, name) VALUES (?1, ?2, 1, ?3)")
        .bind(1, code)
        .bind(2, id)
        .bind(3, name)
        .run();
}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void TransferTest::SetUp() { t.ok("create_database", {{"name", "quelle"}}); }

fs::path TransferTest::databases() const { return t.data_dir() / "databases"; }
fs::path TransferTest::source_path() const { return databases() / "quelle.db"; }
// This is the connection of whichever collection is active, so ask again after opening another
// one.
db::Connection& TransferTest::source() { return *t.app().state().lock()->connection; }

fs::path TransferTest::make_target(const std::string& name) {
    const fs::path path = databases() / (name + ".db");
    auto conn = db::open_collection_connection(path);
    // Opening alone gives no tables; the schema has to be set up before rows can be inserted.
    db::init_schema(conn);
    return path;
}

db::Connection TransferTest::open(const fs::path& path) { return db::open_collection_connection(path); }

int64_t TransferTest::count(const fs::path& path, const std::string& sql) {
    // A missing value becomes -1, which no row count can be, so it is not mistaken for 0.
    return open(path).query_int(sql).value_or(-1);
}

std::string TransferTest::text(const fs::path& path, const std::string& sql) {
    return open(path).query_text(sql).value_or("<null>");
}

Json TransferTest::request(const std::vector<std::string>& codes, const Json& target_path, const Json& new_name,
                           const std::string& mode, const std::string& policy) {
    return Json{{"gcCodes", codes},
                {"targetDbPath", target_path},
                {"newTargetDbName", new_name},
                {"mode", mode},
                {"conflictPolicy", policy}};
}

}  // namespace sorvane::imports::test
