// A cached statement is prepared once per text and hands every use a clean
// statement: no row of the use before still pending, no binding left over.
#include "db/statement_cache.h"

#include <gtest/gtest.h>

namespace sorvane::db {
namespace {

TEST(StatementCache, EachTextIsPreparedOnceAndEveryUseStartsClean) {
    Connection conn = Connection::open_memory();
    conn.exec("CREATE TABLE t (k TEXT, v INTEGER); INSERT INTO t VALUES ('a', 1), ('a', 2), ('b', 3);");
    StatementCache cache(conn);
    const char* sql = "SELECT COUNT(*) FROM t WHERE k IS ?1";
    sqlite3_stmt* first = nullptr;
    {
        auto st = cache.use(sql);
        first = st->handle();
        st->bind(1, "a");
        ASSERT_TRUE(st->step());
        EXPECT_EQ(st->get_int(0), 2);
    }
    {
        auto st = cache.use(sql);
        EXPECT_EQ(st->handle(), first);
        ASSERT_TRUE(st->step());  // ?1 unbound again: NULL, which no row holds
        EXPECT_EQ(st->get_int(0), 0);
    }
    {
        // Left in the middle of its rows, the statement starts from the first row at the next use.
        auto st = cache.use("SELECT v FROM t ORDER BY v");
        ASSERT_TRUE(st->step());
    }
    auto st = cache.use("SELECT v FROM t ORDER BY v");
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->get_int(0), 1);
    auto other = cache.use("SELECT v FROM t");
    EXPECT_NE(other->handle(), first);
}

}  // namespace
}  // namespace sorvane::db
