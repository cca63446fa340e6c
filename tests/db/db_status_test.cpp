/*
 * Checks the reply of get_db_status: its keys, the counts for the active collection and the merged
 * list of known databases. That list starts with the recent entries in their own order, followed
 * by files found in the managed folder that are not listed yet. The tests prepare both sources
 * through commands and plain files, then read the status.
 */
#include "db/collection_paths.h"
#include "db_test_support.h"

#include <gtest/gtest.h>

namespace sorvane::db {
namespace {

using namespace sorvane::db::test;

std::vector<std::string> listed_paths(const Json& status) {
    std::vector<std::string> out;
    for (const auto& e : status["recentDatabases"]) out.push_back(e["path"]);
    return out;
}

TEST(DbStatus, NothingOpenAndNothingKnown) {
    TestApp t;
    Json s = t.ok("get_db_status");
    // This order is not alphabetical, so the comparison also shows that Json keeps the order in
    // which keys were added.
    const std::vector<std::string> keys = {"databasesDir", "activePath", "activeName", "cacheCount",
                                           "waypointCount", "logCount", "recentDatabases"};
    std::vector<std::string> got;
    for (const auto& [k, v] : s.items()) got.push_back(k);
    EXPECT_EQ(got, keys);
    EXPECT_EQ(s["databasesDir"], (t.data_dir() / "databases").string());
    EXPECT_TRUE(s["activePath"].is_null());
    EXPECT_TRUE(s["activeName"].is_null());
    EXPECT_EQ(s["cacheCount"], 0);
    EXPECT_TRUE(s["recentDatabases"].empty());
}

TEST(DbStatus, ManagedFilesInByteOrderWithoutNonCollections) {
    TestApp t;
    const fs::path dir = t.data_dir() / "databases";
    // Byte order puts "B" (0x42) before "a" (0x61), and "a.db" before "ab.db" because "." (0x2E)
    // is below "b" (0x62). The extension is matched without regard to case, so c.SQLITE3 is
    // listed.
    for (const char* name : {"a.db", "B.db", "c.SQLITE3", "ab.db"}) write_file(dir / name, "");
    write_file(dir / "notes.txt", "x");
    // Has no name before the ending, so it is left out, as is the folder below whose name ends in
    // ".db".
    write_file(dir / ".db", "");
    fs::create_directory(dir / "x.db");
    Json s = t.ok("get_db_status");
    EXPECT_EQ(listed_paths(s), (std::vector<std::string>{(dir / "B.db").string(), (dir / "a.db").string(),
                                                          (dir / "ab.db").string(), (dir / "c.SQLITE3").string()}));
    for (const auto& e : s["recentDatabases"]) {
        EXPECT_EQ(e["isManaged"], true);
        EXPECT_EQ(e["exists"], true);
    }
    EXPECT_EQ(s["recentDatabases"][3]["name"], "c");
}

TEST(DbStatus, RecentEntriesComeFirstAndKeepTheirPosition) {
    TestApp t;
    TempDir outside;
    const fs::path dir = t.data_dir() / "databases";
    make_collection(outside / "fern.db", 2);
    t.ok("create_database", {{"name", "Zuletzt"}});
    t.ok("open_database", {{"path", (outside / "fern.db").string()}});
    // By bytes "0.db" sorts before "Zuletzt.db", yet it must come last because it was never
    // opened.
    write_file(dir / "0.db", "");
    fs::create_directory(outside / "weg");
    make_collection(outside / "weg" / "verschwunden.db");
    t.ok("open_database", {{"path", (outside / "weg" / "verschwunden.db").string()}});
    // Moves fern.db back to the front and makes it active, so the folder removed next does not
    // hold the open collection.
    t.ok("open_database", {{"path", (outside / "fern.db").string()}});
    fs::remove_all(outside / "weg");

    Json s = t.ok("get_db_status");
    auto entries = s["recentDatabases"];
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0]["path"], (outside / "fern.db").string());
    EXPECT_EQ(entries[0]["isManaged"], false);
    EXPECT_GT(entries[0]["sizeBytes"].get<uint64_t>(), 0u);
    EXPECT_EQ(entries[1]["path"], (outside / "weg" / "verschwunden.db").string());
    // A recent entry whose file has vanished stays in the list, marked as absent and with size 0.
    EXPECT_EQ(entries[1]["exists"], false);
    EXPECT_EQ(entries[1]["sizeBytes"], 0);
    EXPECT_EQ(entries[2]["path"], (dir / "Zuletzt.db").string()) << "listed once, at its recent position";
    EXPECT_EQ(entries[3]["path"], (dir / "0.db").string());
    EXPECT_EQ(s["activeName"], "fern");
    EXPECT_EQ(s["cacheCount"], 2);
}

TEST(DbStatus, DamagedTableCountsAsZero) {
    TestApp t;
    t.ok("create_database", {{"name", "Kaputt"}});
    auto& conn = active_connection(t);
    insert_caches(conn, 3);
    // Adds one log and drops a table through the app's own connection. The failing waypoint count
    // must become 0 without spoiling the other two, whose values 3 and 1 differ so that a mix-up
    // would show.
    conn.exec("INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text)"
              " VALUES ('L1', 'GC1', '2024-01-01', 'Found it', 'ich', 'TFTC');"
              "DROP TABLE waypoints;");
    Json s = t.ok("get_db_status");
    EXPECT_EQ(s["cacheCount"], 3);
    EXPECT_EQ(s["waypointCount"], 0);
    EXPECT_EQ(s["logCount"], 1);
}

}  // namespace
}  // namespace sorvane::db
