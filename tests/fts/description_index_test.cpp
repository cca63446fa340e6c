/*
 * Checks how cache descriptions reach the full-text index. Inserting or editing a cache queues its
 * id in `cache_desc_pending`; a drain or flush writes the plain text to `cache_desc_fts` and
 * clears the queue rows. A drain runs transactions of its own, batch by batch, while a flush works
 * inside the caller's. Statement traces let a second connection write at a chosen moment, and
 * temporary triggers force failures inside a batch.
 */
#include "connection_probes.h"
#include "db/fts/description_index.h"
#include "db/schema.h"
#include "filter_fixture.h"
#include "core/app_state.h"
#include "core/user_error.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

using namespace sorvane;
using namespace sorvane::fts;
using sorvane::testing::StatementTrace;

namespace {

class DescriptionIndex : public sorvane::testing::CollectionTest {
protected:
    // One transaction covers all inserts. In a fresh collection the ids start at 1, so cache
    // number i has id i + 1; the tests on batches rely on that.
    void insert_caches(int count) {
        db::Transaction tx(conn());
        for (int i = 0; i < count; ++i) insert_cache(fmt::format("GC{:05}", i), "kurz", fmt::format("<p>Nummer {}</p>", i));
        tx.commit();
    }

    int64_t index_rows() { return conn().query_int("SELECT COUNT(*) FROM cache_desc_fts").value(); }

    std::pair<std::string, std::string> index_row(int64_t id) {
        auto st = conn().prepare("SELECT short_plain, long_plain FROM cache_desc_fts WHERE rowid = ?1");
        st.bind(1, id);
        // The marker tells a missing index row from a row whose texts are empty.
        if (!st.step()) return {"<none>", "<none>"};
        return {st.get_text(0), st.get_text(1)};
    }
};

// Returns the message of a UserError, or a marker when nothing is thrown, so that a missing
// failure shows up in the comparison. Other exceptions pass through and fail the test.
template <class Work>
std::string error_of(Work&& work) {
    try {
        work();
    } catch (const UserError& e) {
        return e.what();
    }
    return "<no error>";
}

TEST_F(DescriptionIndex, EmptyQueueWritesNothingAndBeginsNoTransaction) {
    StatementTrace trace(conn());
    EXPECT_EQ(drain_description_queue(conn()), 0u);
    {
        db::Transaction tx(conn());
        EXPECT_EQ(flush_description_index(conn()), 0u);
        tx.commit();
    }
    EXPECT_EQ(trace.containing("BEGIN").size(), 1u);  // the test's own
    // The index is not even read when the queue is empty: no statement names its table.
    EXPECT_TRUE(trace.containing("cache_desc_fts").empty());
}

TEST_F(DescriptionIndex, WithoutActiveCollectionCountAndSyncAnswerZero) {
    // A default state has no collection open. Both calls must answer zero rather than throw.
    AppStateInner nothing_open;
    EXPECT_EQ(count_pending_descriptions(nothing_open), 0u);
    EXPECT_EQ(sync_description_index(nothing_open), 0u);
}

TEST_F(DescriptionIndex, DrainsInBatchesOfTwoThousandInAscendingId) {
    insert_caches(4500);
    ASSERT_EQ(pending_count(), 4500);
    std::vector<uint64_t> progress;
    std::vector<int64_t> highest_indexed;
    // The callback gets the running total, not the size of the batch: 2000, 4000, then 4500 after
    // a last batch of 500. Reading the highest rowid inside it shows that the batch is already
    // written by then and that ids go upwards.
    const auto total = drain_description_queue(conn(), [&](uint64_t indexed) {
        progress.push_back(indexed);
        highest_indexed.push_back(conn().query_int("SELECT MAX(rowid) FROM cache_desc_fts").value());
    });
    EXPECT_EQ(total, 4500u);
    EXPECT_EQ(progress, (std::vector<uint64_t>{2000, 4000, 4500}));
    EXPECT_EQ(highest_indexed, (std::vector<int64_t>{2000, 4000, 4500}));
    EXPECT_EQ(pending_count(), 0);
    EXPECT_EQ(index_rows(), 4500);
    // The index text is in lower case, has its tags removed and carries a blank at each end.
    EXPECT_EQ(index_row(4500), std::make_pair(std::string(" kurz "), std::string(" nummer 4499 ")));
}

TEST_F(DescriptionIndex, SyncDrainsTheActiveCollection) {
    insert_caches(3);
    // Counting and syncing work on the locked state, so the lock is held until the test ends.
    auto state = app_.app().state().lock();
    EXPECT_EQ(count_pending_descriptions(*state), 3u);
    EXPECT_EQ(sync_description_index(*state), 3u);
    EXPECT_EQ(count_pending_descriptions(*state), 0u);
}

TEST_F(DescriptionIndex, FlushWritesOnlyInsideTheCallersTransaction) {
    insert_caches(2500);
    {
        db::Transaction tx(conn());
        // 2500 is more than one batch of a drain, yet a single flush call handles all of them.
        EXPECT_EQ(flush_description_index(conn()), 2500u);
        EXPECT_EQ(pending_count(), 0);
        // The rollback must bring back the queue and empty the index again. A commit inside the
        // flush would leave its rows behind.
        tx.rollback();
    }
    EXPECT_EQ(pending_count(), 2500);
    EXPECT_EQ(index_rows(), 0);
    db::Transaction tx(conn());
    EXPECT_EQ(flush_description_index(conn()), 2500u);
    tx.commit();
    EXPECT_EQ(index_rows(), 2500);
}

TEST_F(DescriptionIndex, NullDescriptionsGiveEmptyTexts) {
    const auto id = insert_cache("GC1", std::nullopt, std::nullopt);
    EXPECT_EQ(drain_description_queue(conn()), 1u);
    // NULL gives a truly empty text, without the blanks that surround other texts.
    EXPECT_EQ(index_row(id), std::make_pair(std::string(), std::string()));
}

TEST_F(DescriptionIndex, EditedDescriptionIsReindexedFromItsCurrentText) {
    const auto id = insert_cache("GC1", "alt", "<b>Alte</b> Beschreibung");
    drain_description_queue(conn());
    conn().prepare("UPDATE caches SET long_description = 'Neue Beschreibung' WHERE id = ?1").bind(1, id).run();
    // The edit alone already removes the old index row, so a search can't match the outdated text
    // before the next drain.
    EXPECT_EQ(index_row(id).first, "<none>");
    EXPECT_EQ(drain_description_queue(conn()), 1u);
    // The short text was not edited but is written again, since the whole row is rebuilt.
    EXPECT_EQ(index_row(id), std::make_pair(std::string(" alt "), std::string(" neue beschreibung ")));
}

TEST_F(DescriptionIndex, OrphanedQueueRowsAreRemovedButNotCounted) {
    insert_caches(2);
    // These ids have no cache. The drain must clear them without an index row and leave them out
    // of its count, hence 2 and not 4.
    conn().exec("INSERT INTO cache_desc_pending (cache_id) VALUES (777), (778)");
    EXPECT_EQ(drain_description_queue(conn()), 2u);
    EXPECT_EQ(pending_count(), 0);
    EXPECT_EQ(index_rows(), 2);
}

// Between the last (empty) batch and the removal of orphaned rows another
// connection queues a new cache: its queue row must survive for the next drain.
TEST_F(DescriptionIndex, RowQueuedByAnotherConnectionDuringCleanupStays) {
    insert_caches(3);
    conn().exec("INSERT INTO cache_desc_pending (cache_id) VALUES (999)");
    auto other = db::open_collection_connection(conn().path());
    bool inserted = false;
    StatementTrace trace(conn(), [&](std::string_view sql) {
        // Two kinds of statement delete from the queue. The one without a `?` is the removal of
        // orphans, and the hook waits for that one.
        const bool clearing = sql.starts_with("DELETE FROM cache_desc_pending") && sql.find("?") == std::string_view::npos;
        if (clearing && !inserted) {
            // Set before the insert so that the other connection writes just once, even if the
            // statement is seen again.
            inserted = true;
            other.exec("INSERT INTO caches (gc_code, name, lat, lon, long_description) VALUES ('GCNEW', 'n', 1, 2, 'neu')");
        }
    });
    EXPECT_EQ(drain_description_queue(conn()), 3u);
    ASSERT_TRUE(inserted);
    EXPECT_EQ(conn().query_int("SELECT COUNT(*) FROM cache_desc_pending WHERE cache_id = "
                               "(SELECT id FROM caches WHERE gc_code = 'GCNEW')"),
              1);
    EXPECT_EQ(pending_count(), 1);  // the orphan is gone
}

// Another connection edits a description while a batch is being indexed: the
// edit must not be lost from the index (its cache queued again, or the edit
// waiting until the batch is written).
TEST_F(DescriptionIndex, DescriptionEditedDuringABatchIsNotLeftStale) {
    insert_caches(3);
    auto other = db::open_collection_connection(conn().path());
    // Both connections run on this thread. With a timeout the edit would wait for a lock that
    // can't be released until the hook returns, so it has to fail at once.
    sqlite3_busy_timeout(other.handle(), 0);
    bool tried = false;
    bool edited_during_batch = false;
    StatementTrace trace(conn(), [&](std::string_view sql) {
        // The first write to the index marks the middle of the batch.
        if (!tried && sql.starts_with("INSERT OR REPLACE INTO cache_desc_fts")) {
            tried = true;
            try {
                other.exec("UPDATE caches SET long_description = '<p>geändert</p>' WHERE gc_code = 'GC00001'");
                edited_during_batch = true;
            } catch (const db::SqliteError&) {
                // The batch holds the write lock: the edit waits for it.
            }
        }
    });
    EXPECT_EQ(drain_description_queue(conn()), 3u);
    ASSERT_TRUE(tried);
    // Either the edit went through during the batch or it is made up for here. Both ways must end
    // with the edited text in the index after the second drain.
    if (!edited_during_batch)
        other.exec("UPDATE caches SET long_description = '<p>geändert</p>' WHERE gc_code = 'GC00001'");
    drain_description_queue(conn());
    const int64_t id = conn().query_int("SELECT id FROM caches WHERE gc_code = 'GC00001'").value();
    EXPECT_EQ(index_row(id).second, " geändert ");
    EXPECT_EQ(pending_count(), 0);
}

// The drains write with a setting of their own and put the connection's back,
// also when they fail.
TEST_F(DescriptionIndex, DrainsLeaveTheConnectionsSecureDeleteAsItWas) {
    // SQLite reports the three settings as 0, 1 and 2. Drain and flush are both checked under
    // each, and the caches are deleted after each round because the next one inserts the same
    // codes.
    for (const auto& [name, setting] : {std::pair{"OFF", 0}, {"ON", 1}, {"FAST", 2}}) {
        conn().exec(fmt::format("PRAGMA secure_delete = {}", name).c_str());
        insert_caches(3);
        EXPECT_EQ(drain_description_queue(conn()), 3u);
        EXPECT_EQ(conn().query_int("PRAGMA secure_delete"), setting);
        conn().exec("DELETE FROM caches");
        insert_caches(3);
        {
            db::Transaction tx(conn());
            EXPECT_EQ(flush_description_index(conn()), 3u);
            tx.commit();
        }
        EXPECT_EQ(conn().query_int("PRAGMA secure_delete"), setting);
        conn().exec("DELETE FROM caches");
    }
    insert_caches(1);
    conn().exec("PRAGMA secure_delete = 1");
    // Refusing the removal of queue rows makes the drain fail in the middle of a batch. The
    // setting must be 1 again even then.
    conn().exec("CREATE TEMP TRIGGER refuse BEFORE DELETE ON cache_desc_pending BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
    EXPECT_EQ(error_of([&] { drain_description_queue(conn()); }), "kaputt");
    EXPECT_EQ(conn().query_int("PRAGMA secure_delete"), 1);
}

TEST_F(DescriptionIndex, FailingBatchIsRolledBackAndEarlierBatchesStay) {
    insert_caches(4500);
    // Id 2500 belongs to the second batch, 2001 to 4000. The first batch stays committed with 2000
    // rows, and the failed one goes back whole, which leaves 4500 - 2000 = 2500 in the queue.
    conn().exec("CREATE TEMP TRIGGER refuse_2500 BEFORE DELETE ON cache_desc_pending WHEN OLD.cache_id = 2500 "
                "BEGIN SELECT RAISE(ABORT, 'kaputt'); END");
    EXPECT_EQ(error_of([&] { drain_description_queue(conn()); }), "kaputt");
    EXPECT_FALSE(conn().in_transaction());
    EXPECT_EQ(index_rows(), 2000);
    EXPECT_EQ(pending_count(), 2500);
    conn().exec("DROP TRIGGER refuse_2500");
    // With the trigger gone, a new drain picks up exactly where the failed one stopped.
    EXPECT_EQ(drain_description_queue(conn()), 2500u);
    EXPECT_EQ(index_rows(), 4500);
}

TEST_F(DescriptionIndex, FailuresCarryTheirStepTexts) {
    insert_caches(1);
    {
        // SQLite allows no BEGIN inside an open transaction. The queue must hold a row for this,
        // since a drain of an empty queue never begins one.
        db::Transaction tx(conn());
        EXPECT_EQ(error_of([&] { drain_description_queue(conn()); }),
                  "Transaktion konnte nicht gestartet werden: cannot start a transaction within a transaction");
    }
    // Renaming the queue table makes the first look at the queue fail, which has a message prefix
    // of its own.
    conn().exec("ALTER TABLE cache_desc_pending RENAME TO pending_elsewhere");
    EXPECT_EQ(error_of([&] { drain_description_queue(conn()); }),
              "Suchindex-Status konnte nicht ermittelt werden: no such table: cache_desc_pending");
}

}  // namespace
