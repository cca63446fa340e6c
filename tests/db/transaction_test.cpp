/*
 * Checks how far a rollback reaches and when a read snapshot ends. A Savepoint undoes only its own
 * inserts unless it is released, and the surrounding Transaction stays open. In the second test
 * two connections share a file, and a transaction may be ended and begun again only while it has
 * written nothing.
 */
#include "db/sqlite.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

namespace sorvane::db {
namespace {

using sorvane::testing::TempDir;

int64_t rows(Connection& conn) { return conn.query_int("SELECT COUNT(*) FROM t").value_or(-1); }

TEST(Savepoint, UndoesOnlyItsOwnWorkUnlessReleased) {
    auto conn = Connection::open_memory();
    conn.exec("CREATE TABLE t (x INTEGER)");
    Transaction transaction(conn);
    conn.exec("INSERT INTO t VALUES (1)");
    {
        Savepoint dropped(conn, "step");
        conn.exec("INSERT INTO t VALUES (2)");
    }
    EXPECT_EQ(rows(conn), 1);
    EXPECT_TRUE(conn.in_transaction());
    {
        // The name is free again once the first savepoint has ended.
        Savepoint kept(conn, "step");
        conn.exec("INSERT INTO t VALUES (3)");
        kept.release();
    }
    transaction.commit();
    // Rows 1 and 3 remain; row 2 went with the savepoint that was not released.
    EXPECT_EQ(rows(conn), 2);
}

TEST(Transaction, EndsForAWaitOnlyWhileNothingIsWritten) {
    TempDir dir;
    auto reader = Connection::open(dir.path() / "c.sqlite");
    // In WAL mode the writer can commit while the reader holds its snapshot.
    reader.exec("PRAGMA journal_mode = WAL; CREATE TABLE t (x INTEGER)");
    auto writer = Connection::open(dir.path() / "c.sqlite");

    Transaction transaction(reader);
    EXPECT_EQ(rows(reader), 0);  // the read snapshot starts here
    writer.exec("INSERT INTO t VALUES (1)");
    EXPECT_EQ(rows(reader), 0);
    ASSERT_TRUE(transaction.end_if_unwritten());
    EXPECT_FALSE(transaction.active());
    transaction.begin_again();
    EXPECT_TRUE(transaction.active());
    EXPECT_EQ(rows(reader), 1);  // a new snapshot sees the other connection's commit

    reader.exec("INSERT INTO t VALUES (2)");
    // Ending here would have to commit or discard row 2, so the call refuses and leaves the
    // transaction open.
    EXPECT_FALSE(transaction.end_if_unwritten());
    EXPECT_TRUE(transaction.active());
    transaction.commit();
    EXPECT_EQ(rows(writer), 2);
}

}  // namespace
}  // namespace sorvane::db
