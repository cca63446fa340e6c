/*
 * Runs init_schema on real files in a temporary directory and inspects the result through SQL. The
 * tests cover new files, files brought into an older state by hand, and files that cannot be
 * migrated. Several of them close one connection and open the same path again, so that what is
 * checked comes from the file. The description triggers, the pending queue and the full-text index
 * are checked together, since a change in caches moves rows in both of the others.
 */
#include "db/schema.h"

#include "core/user_error.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::db {
namespace {

using sorvane::testing::TempDir;

// Names starting with sqlite_ are left out, such as the automatic indexes behind UNIQUE columns.
// The sorting lets callers compare against a fixed list.
std::vector<std::string> names_of(Connection& conn, const std::string& type) {
    auto st = conn.prepare("SELECT name FROM sqlite_schema WHERE type = ?1 AND name NOT LIKE 'sqlite_%' ORDER BY name");
    st.bind(1, type);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.get_text(0));
    return out;
}

// Ordered by cid, the position in the table, so columns added by ALTER TABLE come last.
std::vector<std::string> cache_columns(Connection& conn) {
    auto st = conn.prepare("SELECT name FROM pragma_table_info('caches') ORDER BY cid");
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.get_text(0));
    return out;
}

// A missing key gives nullopt, which is unequal to any expected text.
std::optional<std::string> meta(Connection& conn, const std::string& key) {
    auto st = conn.prepare("SELECT value FROM metadata WHERE key = ?1");
    st.bind(1, key);
    if (!st.step()) return std::nullopt;
    return st.get_text(0);
}

// No COUNT can be -1, so a query without a value fails the comparison instead of passing as 0.
int64_t count(Connection& conn, const std::string& sql) { return conn.query_int(sql).value_or(-1); }

class SchemaTest : public ::testing::Test {
protected:
    TempDir dir;
    // Each call makes a new connection to the same c.db; the file is new only for the first call
    // in a test.
    Connection open_fresh() { return open_collection_connection(dir / "c.db"); }
};

TEST_F(SchemaTest, FreshFileGetsFullSchemaAndMetadata) {
    auto conn = open_fresh();
    init_schema(conn);

    auto tables = names_of(conn, "table");
    // The tables are looked up one by one because the full-text index adds tables of its own, such
    // as cache_desc_fts_config, to the list.
    for (const char* t : {"metadata", "caches", "waypoints", "cache_attributes", "cache_logs", "cache_desc_fts",
                          "cache_desc_pending"}) {
        EXPECT_NE(std::find(tables.begin(), tables.end(), t), tables.end()) << t;
    }
    EXPECT_EQ(names_of(conn, "index"),
              (std::vector<std::string>{"idx_cache_logs_gc_date", "idx_caches_type", "idx_caches_user_flag",
                                        "idx_waypoints_parent"}));
    EXPECT_EQ(names_of(conn, "trigger"),
              (std::vector<std::string>{"trg_caches_desc_fts_delete", "trg_caches_desc_fts_insert",
                                        "trg_caches_desc_fts_update"}));
    EXPECT_EQ(cache_columns(conn).size(), 41u);
    EXPECT_EQ(meta(conn, "schema_version"), "10");
    EXPECT_EQ(meta(conn, "desc_fts_pending_v1"), "3");
    // An assertion, because the next line dereferences the value. The 19 characters are those of a
    // form like 2000-01-01 00:00:00.
    ASSERT_TRUE(meta(conn, "created_at"));
    EXPECT_EQ(meta(conn, "created_at")->size(), 19u);
    EXPECT_EQ(count(conn, "SELECT COUNT(*) FROM cache_desc_pending"), 0);
    EXPECT_EQ(conn.query_text("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(conn.query_int("PRAGMA foreign_keys"), 1);
    // With this setting off, rows removed by a REPLACE conflict do not fire delete triggers.
    EXPECT_EQ(conn.query_int("PRAGMA recursive_triggers"), 0);
}

// A log that a large write made long is cut back by the first write after a
// checkpoint has copied its pages, wherever that checkpoint ran.
TEST_F(SchemaTest, TheLogIsCutBackAfterACheckpoint) {
    auto conn = open_fresh();
    init_schema(conn);
    const auto wal_size = [&] { return std::filesystem::file_size(dir / "c.db-wal"); };
    // Automatic checkpoints are switched off so that the large insert stays in the log until the
    // checkpoint below.
    conn.exec("PRAGMA wal_autocheckpoint = 0; CREATE TABLE filler (x); INSERT INTO filler VALUES (zeroblob(8000000));");
    ASSERT_GT(wal_size(), 8'000'000u);
    auto checkpointer = Connection::open_existing(dir / "c.db");
    // A passive checkpoint copies pages into the database but does not shorten the log file, so
    // the next write has something to cut back.
    checkpointer.exec("PRAGMA wal_checkpoint(PASSIVE)");
    conn.exec("INSERT INTO filler VALUES (1)");
    // The bound is 4194304 bytes, about half of what the large insert left behind.
    EXPECT_LE(wal_size(), 4u * 1024 * 1024);
}

TEST_F(SchemaTest, SecondRunKeepsCreatedAtAndRewritesVersion) {
    auto conn = open_fresh();
    init_schema(conn);
    // Both values differ from what a run would write now. Without the old date, a created_at
    // rewritten within the same second would go unnoticed.
    conn.exec("UPDATE metadata SET value = '2000-01-01 00:00:00' WHERE key = 'created_at';"
              "UPDATE metadata SET value = '9' WHERE key = 'schema_version';");
    init_schema(conn);
    EXPECT_EQ(meta(conn, "created_at"), "2000-01-01 00:00:00");
    EXPECT_EQ(meta(conn, "schema_version"), "10");
}

// A file of an older program version: caches without the migrated columns,
// one column spelled with other letter case, and no re-queue marker.
TEST_F(SchemaTest, OldFileIsMigratedInOrderAndRequeued) {
    {
        // The block closes this connection before the file is opened again with the collection
        // settings.
        auto conn = Connection::open(dir / "c.db");
        // The marker stands at '1' here, not at the '3' expected after the run, so both caches
        // must be queued. They are inserted before any trigger exists, which means that the queue
        // rows can come only from init_schema. SQLite compares column names without regard to
        // case, so adding has_corrected_coords beside Has_Corrected_Coords would fail as a
        // duplicate.
        conn.exec(R"sql(
            CREATE TABLE metadata (key TEXT PRIMARY KEY, value TEXT NOT NULL);
            INSERT INTO metadata VALUES ('desc_fts_pending_v1', '1');
            CREATE TABLE caches (
                id INTEGER PRIMARY KEY AUTOINCREMENT, gc_code TEXT NOT NULL UNIQUE, name TEXT NOT NULL,
                cache_type TEXT NOT NULL DEFAULT 'Unknown', container TEXT NOT NULL DEFAULT 'Unknown',
                difficulty REAL, terrain REAL, lat REAL NOT NULL, lon REAL NOT NULL, placed_by TEXT,
                owner TEXT, placed_date TEXT, country TEXT, state TEXT,
                available INTEGER NOT NULL DEFAULT 1, archived INTEGER NOT NULL DEFAULT 0,
                found INTEGER NOT NULL DEFAULT 0, short_description TEXT, long_description TEXT,
                encoded_hints TEXT, url TEXT, Has_Corrected_Coords INTEGER NOT NULL DEFAULT 0,
                imported_at TEXT NOT NULL DEFAULT (datetime('now')));
            INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC1', 'Eins', 1, 2), ('GC2', 'Zwei', 3, 4);
        )sql");
    }
    auto conn = open_fresh();
    init_schema(conn);

    auto cols = cache_columns(conn);
    // The old table has 23 columns and 18 are added, which makes 41. The assertion also protects
    // the iterator arithmetic that follows.
    ASSERT_EQ(cols.size(), 41u);
    // The 18 missing columns follow the old ones in migration order.
    EXPECT_EQ(std::vector<std::string>(cols.begin() + 23, cols.end()),
              (std::vector<std::string>{"cache_id", "owner_id", "favorite_points", "elevation", "orig_lat",
                                        "orig_lon", "found_date", "found_log_id", "short_description_html",
                                        "long_description_html", "gpx_desc", "sym", "user_data_1", "user_data_2",
                                        "user_data_3", "user_data_4", "user_flag", "personal_note"}));
    // Rows from before the migration must read the defaults of the new columns: 0 for the flag and
    // NULL for the note.
    EXPECT_EQ(count(conn, "SELECT COUNT(*) FROM caches WHERE user_flag = 0 AND personal_note IS NULL"), 2);
    EXPECT_EQ(names_of(conn, "index").size(), 4u);
    EXPECT_EQ(count(conn, "SELECT COUNT(*) FROM cache_desc_pending"), 2);
    EXPECT_EQ(meta(conn, "desc_fts_pending_v1"), "3");
    EXPECT_EQ(meta(conn, "schema_version"), "10");
}

// Columns come in key order. SQLite reports no name for the rowid or an expression, and the
// placeholder keeps such a position visible in the list.
std::vector<std::string> index_columns(Connection& conn, const std::string& index) {
    auto st = conn.prepare("SELECT name FROM pragma_index_info(?1) ORDER BY seqno");
    st.bind(1, index);
    std::vector<std::string> out;
    while (st.step()) out.push_back(st.is_null(0) ? "<rowid>" : st.get_text(0));
    return out;
}

// Column 3 of the plan rows is the readable detail. The statement is only explained, not run, so
// passing a DELETE removes nothing.
std::string query_plan(Connection& conn, const std::string& sql) {
    auto st = conn.prepare("EXPLAIN QUERY PLAN " + sql);
    std::string plan;
    while (st.step()) plan += st.get_text(3) + "\n";
    return plan;
}

// A file with the older index set: the four redundant indexes go, the log
// index becomes the covering one, the rows stay, and a second open changes nothing.
TEST_F(SchemaTest, OlderIndexSetIsReplacedAndRowsStay) {
    {
        auto conn = open_fresh();
        init_schema(conn);
        // The log index is recreated under its current name but with three columns instead of
        // five. A check by name alone would leave it as it is, so the definition has to be looked
        // at as well.
        conn.exec(R"sql(
            DROP INDEX idx_cache_logs_gc_date;
            CREATE INDEX idx_caches_gc_code ON caches(gc_code);
            CREATE INDEX idx_cache_attributes_gc_code ON cache_attributes(gc_code);
            CREATE INDEX idx_cache_logs_gc_code ON cache_logs(gc_code);
            CREATE INDEX idx_cache_logs_date ON cache_logs(log_date DESC);
            CREATE INDEX idx_cache_logs_gc_date ON cache_logs(gc_code, log_date DESC, id DESC);
            INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC1', 'Eins', 1, 2);
            INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, text)
                VALUES ('1', 'GC1', '2024-01-01', 'Found it', 'Anna', 'TFTC');
        )sql");
    }
    auto conn = open_fresh();
    init_schema(conn);
    EXPECT_EQ(names_of(conn, "index"),
              (std::vector<std::string>{"idx_cache_logs_gc_date", "idx_caches_type", "idx_caches_user_flag",
                                        "idx_waypoints_parent"}));
    EXPECT_EQ(index_columns(conn, "idx_cache_logs_gc_date"),
              (std::vector<std::string>{"gc_code", "log_date", "id", "log_type", "finder"}));
    EXPECT_EQ(count(conn, "SELECT COUNT(*) FROM cache_logs WHERE gc_code = 'GC1'"), 1);
    // The check compares index entries with table rows, so an index that was replaced without
    // being filled properly would show up.
    EXPECT_EQ(conn.query_text("PRAGMA integrity_check"), "ok");
    // The stored statements are joined in name order into one text, so a changed, added or dropped
    // definition makes the two snapshots differ.
    const std::string before = conn.query_text("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_schema ORDER BY name)").value_or("");
    init_schema(conn);
    EXPECT_EQ(conn.query_text("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_schema ORDER BY name)"), before);
}

// The statements the narrower indexes served find their rows through the wider
// ones; the list's log summary reads the log index alone.
TEST_F(SchemaTest, StatementsKeepIndexedPlans) {
    auto conn = open_fresh();
    init_schema(conn);
    for (const char* sql : {"SELECT 1 FROM caches WHERE gc_code = 'GC1'",
                            "SELECT 1 FROM cache_logs WHERE gc_code = 'GC1'",
                            "DELETE FROM cache_attributes WHERE gc_code = 'GC1'"}) {
        // SQLite writes SCAN for a walk over a whole table or index and SEARCH for a lookup by
        // key; these three statements must use a lookup.
        EXPECT_EQ(query_plan(conn, sql).find("SCAN"), std::string::npos) << sql << "\n" << query_plan(conn, sql);
    }
    // This query reads all logs, so a scan is expected. The index holds the four selected columns
    // and already has the requested order, which spares both the table and a sort.
    EXPECT_NE(query_plan(conn, "SELECT gc_code, log_date, log_type, finder FROM cache_logs "
                               "ORDER BY gc_code, log_date DESC, id DESC")
                  .find("COVERING INDEX idx_cache_logs_gc_date"),
              std::string::npos);
}

// The description index merges 16 segments at a time, stored in the index: a
// new collection has it, and one created before (FTS5's default, or another
// width) gets it when it is opened.
TEST_F(SchemaTest, IndexMergeWidthIsStoredForNewAndOlderCollections) {
    // Reads the setting straight from the index's own config table. Without a stored row the
    // result is empty, which also differs from 16.
    const auto merge_width = [](Connection& conn) {
        return conn.query_int("SELECT v FROM cache_desc_fts_config WHERE k = 'automerge'");
    };
    {
        auto conn = open_fresh();
        init_schema(conn);
        EXPECT_EQ(merge_width(conn), 16);
    }
    // The first statement removes the stored width so that the default applies, the second stores
    // 4. Both work on the file that the block above left at 16.
    for (const char* older : {"DELETE FROM cache_desc_fts_config WHERE k = 'automerge'",
                              "INSERT INTO cache_desc_fts (cache_desc_fts, rank) VALUES ('automerge', 4)"}) {
        {
            // The connection is closed after the change, so the next one reads the width from the
            // file and not from memory.
            auto conn = open_fresh();
            conn.exec(older);
        }
        auto conn = open_fresh();
        // Opening alone must leave the older width in place; this shows that the later 16 comes
        // from init_schema.
        EXPECT_NE(merge_width(conn), 16) << older;
        init_schema(conn);
        EXPECT_EQ(merge_width(conn), 16) << older;
        // The command raises an error if the index contradicts itself, so it has to survive the
        // change of width.
        conn.exec("INSERT INTO cache_desc_fts (cache_desc_fts) VALUES ('integrity-check')");
    }
}

TEST_F(SchemaTest, RequeueRunsOnceAndClearsIndexRows) {
    auto conn = open_fresh();
    init_schema(conn);
    // The insert fires the trigger that queues the cache. Emptying the queue and adding an index
    // row by hand gives the state of a collection whose descriptions are all indexed.
    conn.exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC1', 'Eins', 1, 2);"
              "DELETE FROM cache_desc_pending;"
              "INSERT INTO cache_desc_fts (rowid, short_plain, long_plain) VALUES (1, 'a', 'b');");
    init_schema(conn);  // marker present: nothing is re-queued
    EXPECT_EQ(count(conn, "SELECT COUNT(*) FROM cache_desc_pending"), 0);
    EXPECT_EQ(count(conn, "SELECT COUNT(*) FROM cache_desc_fts"), 1);

    // A missing marker and an older value must have the same effect: one cache gives one queue
    // row, and the index is emptied.
    for (const char* older : {"DELETE FROM metadata WHERE key = 'desc_fts_pending_v1'",
                              "UPDATE metadata SET value = '2' WHERE key = 'desc_fts_pending_v1'"}) {
        SCOPED_TRACE(older);
        // In the first round index row 1 still exists, so a plain INSERT would not do; in the
        // second round the re-queue has already removed it.
        conn.exec("DELETE FROM cache_desc_pending;"
                  "INSERT OR REPLACE INTO cache_desc_fts (rowid, short_plain, long_plain) VALUES (1, 'a', 'b');");
        conn.exec(older);
        init_schema(conn);
        EXPECT_EQ(count(conn, "SELECT COUNT(*) FROM cache_desc_pending"), 1);
        EXPECT_EQ(count(conn, "SELECT COUNT(*) FROM cache_desc_fts"), 0);
        EXPECT_EQ(meta(conn, "desc_fts_pending_v1"), "3");
    }
}

TEST_F(SchemaTest, TriggersQueueOnlyDescriptionChanges) {
    auto conn = open_fresh();
    init_schema(conn);
    auto pending = [&] { return count(conn, "SELECT COUNT(*) FROM cache_desc_pending"); };
    auto index_rows = [&] { return count(conn, "SELECT COUNT(*) FROM cache_desc_fts"); };
    // Stands in for the indexing step: the queue is emptied and row 1 is put into the index, so
    // that later counts show only what the triggers did.
    auto index_and_drain = [&] {
        conn.exec("DELETE FROM cache_desc_pending;"
                  "INSERT INTO cache_desc_fts (rowid, short_plain, long_plain) VALUES (1, 's', 'l');");
    };

    conn.exec("INSERT INTO caches (gc_code, name, lat, lon) VALUES ('GC1', 'Eins', 1, 2)");
    EXPECT_EQ(pending(), 1) << "insert queues the id";
    index_and_drain();

    conn.exec("UPDATE caches SET name = 'Neu' WHERE id = 1");
    EXPECT_EQ(pending(), 0) << "a name-only update queues nothing";
    // Both columns are NULL already, so the statement names the description columns without
    // changing their values.
    conn.exec("UPDATE caches SET short_description = NULL, long_description = NULL WHERE id = 1");
    EXPECT_EQ(pending(), 0) << "same description values queue nothing";
    EXPECT_EQ(index_rows(), 1);

    // In SQL, NULL <> '' yields NULL and not true, so a trigger condition written that way would
    // miss this change.
    conn.exec("UPDATE caches SET long_description = '' WHERE id = 1");
    EXPECT_EQ(pending(), 1) << "NULL to empty text is a change";
    EXPECT_EQ(index_rows(), 0) << "the stale index row is dropped";
    conn.exec("UPDATE caches SET short_description = 'x' WHERE id = 1");
    EXPECT_EQ(pending(), 1) << "a second change keeps one queue row";

    // The index row is put back first and the id is still queued, so the delete has something to
    // remove in both places.
    conn.exec("INSERT INTO cache_desc_fts (rowid, short_plain, long_plain) VALUES (1, 's', 'l');"
              "DELETE FROM caches WHERE id = 1");
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(index_rows(), 0);
}

// One row of the parameterised test. The name becomes part of the test name, where GoogleTest
// allows only letters, digits and underscores.
struct FailureCase {
    const char* name;
    const char* setup_sql;  // run on the file before init_schema; empty: the file is junk bytes
    const char* expected;
};

// Adding the parameter interface to SchemaTest keeps its directory and open_fresh available to
// each case.
class SchemaFailureTest : public SchemaTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SchemaFailureTest, AnswersTheStepText) {
    const auto& c = GetParam();
    if (std::string(c.setup_sql).empty()) {
        // The bytes lack the SQLite file header, so the first real access to the file is refused.
        std::ofstream(dir / "c.db") << std::string(4096, 'x');
    } else {
        // The temporary connection closes at the end of this statement, before the file is opened
        // again.
        Connection::open(dir / "c.db").exec(c.setup_sql);
    }
    // Outside the try block on purpose: opening has to succeed even on the junk file, and the
    // error must come from init_schema.
    auto conn = open_fresh();
    try {
        init_schema(conn);
        FAIL() << "init_schema succeeded";
    } catch (const UserError& e) {
        // The whole text is compared, including SQLite's own message after the prefix. An
        // exception of another type leaves the test and fails it.
        EXPECT_STREQ(e.what(), c.expected);
    }
}

// The two prefixes tell which step failed. In the second case a view occupies the name of the
// queue table, and a view without triggers cannot be written to, so the re-queue step stops there.
INSTANTIATE_TEST_SUITE_P(
    Steps, SchemaFailureTest,
    ::testing::Values(
        FailureCase{"NotSqlite", "", "Datenbank-Schema konnte nicht initialisiert werden: file is not a database"},
        FailureCase{"QueueIsAView",
                    "CREATE TABLE caches (id INTEGER PRIMARY KEY, gc_code TEXT NOT NULL UNIQUE, name TEXT NOT NULL,"
                    " cache_type TEXT, lat REAL, lon REAL);"
                    "CREATE TABLE x (a); CREATE VIEW cache_desc_pending AS SELECT a AS cache_id FROM x;",
                    "Suchindex-Migration fehlgeschlagen: cannot modify cache_desc_pending because it is a view"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// The byte 0xFF never occurs in UTF-8. The refusal comes while opening, as SqliteError and not as
// the UserError that init_schema throws.
TEST_F(SchemaTest, OpenSettingsRefuseInvalidUtf8Paths) {
    EXPECT_THROW(open_collection_connection(dir.path() / std::string("bad\xff.db")), SqliteError);
}

}  // namespace
}  // namespace sorvane::db
