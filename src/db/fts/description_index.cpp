#include "db/fts/description_index.h"

#include "db/fts/index_errors.h"
#include "db/fts/plain_text_batch.h"
#include "core/app_state.h"
#include "core/user_error.h"

namespace sorvane::fts {
namespace {

constexpr const char* kBatchQuery =
    "SELECT p.cache_id, c.short_description, c.long_description\n"
    "FROM cache_desc_pending p\n"
    "JOIN caches c ON c.id = p.cache_id\n"
    "ORDER BY p.cache_id\n"
    "LIMIT ?1";

// Queue rows whose cache is gone never come back from the batch query's join.
// Only those are removed: a row that another connection queued for a live
// cache after the last batch was read stays for the next drain.
void remove_orphaned_queue_rows(db::Connection& conn) {
    try {
        conn.exec("DELETE FROM cache_desc_pending WHERE cache_id NOT IN (SELECT id FROM caches)");
    } catch (const db::SqliteError&) {
        // Left for the next drain; the index itself is complete.
    }
}

// SQLite as the distribution builds it zeroes every page it frees. FTS5's
// merges free the pages of the segments they replace, which hold nothing but
// the index of descriptions still stored (or of ones deleted earlier, whose
// text was indexed from the same file): while a drain writes, only content
// that costs no extra write is zeroed ("FAST"), and afterwards the
// connection's setting is put back. Failures only cost speed.
class FastSecureDelete {
public:
    explicit FastSecureDelete(db::Connection& conn) : conn_(conn) {
        try {
            before_ = conn_.query_int("PRAGMA secure_delete").value_or(kFast);
            if (before_ != kFast) conn_.exec("PRAGMA secure_delete = FAST");
        } catch (const db::SqliteError&) {
            before_ = kFast;
        }
    }
    ~FastSecureDelete() {
        if (before_ == kFast) return;
        try {
            conn_.exec(before_ == 0 ? "PRAGMA secure_delete = OFF" : "PRAGMA secure_delete = ON");
        } catch (const db::SqliteError&) {
        }
    }
    FastSecureDelete(const FastSecureDelete&) = delete;
    FastSecureDelete& operator=(const FastSecureDelete&) = delete;

private:
    static constexpr int64_t kFast = 2;  // what PRAGMA secure_delete answers for FAST
    db::Connection& conn_;
    int64_t before_ = kFast;
};

template <class Step>
auto with_error_text(std::string (*text)(const std::exception&), Step&& step) {
    try {
        return step();
    } catch (const db::SqliteError& e) {
        throw UserError(text(e));
    }
}

// The database error's own text, without a step prefix.
std::string bare(const std::exception& e) { return e.what(); }

// The statements of one drain, prepared once and reused for every batch.
class QueueDrain {
public:
    explicit QueueDrain(db::Connection& conn, std::size_t batch_rows = kDescriptionBatchSize)
        : conn_(conn),
          batch_rows_(batch_rows),
          batch_(with_error_text(index_read_error, [&] { return conn.prepare(kBatchQuery); })) {}

    // The next pending caches in ascending id; empty when the queue is drained.
    const std::vector<PendingDescription>& next_batch() {
        rows_.clear();
        batch_.reset();
        with_error_text(index_read_error, [&] { batch_.bind(1, static_cast<int64_t>(batch_rows_)); });
        with_error_text(index_row_error, [&] { collect_pending_rows(batch_, rows_); });
        batch_.reset();
        return rows_;
    }

    // Writes the index rows of the batch and takes them off the queue.
    void write(const std::vector<PendingDescription>& rows) {
        if (!insert_) {
            insert_.emplace(with_error_text(bare, [&] {
                return conn_.prepare(
                    "INSERT OR REPLACE INTO cache_desc_fts (rowid, short_plain, long_plain) VALUES (?1, ?2, ?3)");
            }));
            dequeue_.emplace(with_error_text(
                bare, [&] { return conn_.prepare("DELETE FROM cache_desc_pending WHERE cache_id = ?1"); }));
        }
        PlainTextBatch converted(rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const PendingDescription& row = rows[i];
            const IndexTexts& texts = converted.texts(i);
            with_error_text(index_write_error, [&] {
                insert_->reset();
                insert_->bind(1, row.cache_id).bind(2, texts.short_plain).bind(3, texts.long_plain).run();
            });
            with_error_text(bare, [&] {
                dequeue_->reset();
                dequeue_->bind(1, row.cache_id).run();
            });
        }
    }

    void finish() { remove_orphaned_queue_rows(conn_); }

private:
    db::Connection& conn_;
    std::size_t batch_rows_;
    db::Statement batch_;
    std::optional<db::Statement> insert_;
    std::optional<db::Statement> dequeue_;
    std::vector<PendingDescription> rows_;
};

uint64_t count_pending(db::Connection& conn) {
    const auto count = with_error_text(
        index_status_error, [&] { return conn.query_int("SELECT COUNT(*) FROM cache_desc_pending").value_or(0); });
    return count > 0 ? static_cast<uint64_t>(count) : 0;
}

// Batch after batch until the queue is empty; `write_batch(drain, rows,
// indexed)` stores one batch, `indexed` counting it already.
template <class WriteBatch>
uint64_t drain_batches(db::Connection& conn, WriteBatch&& write_batch) {
    if (count_pending(conn) == 0) return 0;
    const FastSecureDelete fast_delete(conn);
    QueueDrain drain(conn);
    uint64_t total = 0;
    for (;;) {
        const auto& rows = drain.next_batch();
        if (rows.empty()) break;
        total += rows.size();
        write_batch(drain, rows, total);
    }
    drain.finish();
    return total;
}

}  // namespace

uint64_t count_pending_descriptions(db::Connection& conn) { return count_pending(conn); }

uint64_t count_pending_descriptions(AppStateInner& state) {
    return state.connection ? count_pending_descriptions(*state.connection) : 0;
}

uint64_t flush_description_index(db::Connection& conn) {
    return drain_batches(conn, [](QueueDrain& drain, const std::vector<PendingDescription>& rows, uint64_t) {
        drain.write(rows);
    });
}

uint64_t drain_description_queue(db::Connection& conn, const DrainProgress& on_batch) {
    if (count_pending(conn) == 0) return 0;
    const FastSecureDelete fast_delete(conn);
    QueueDrain drain(conn);
    uint64_t total = 0;
    for (;;) {
        // Each batch is read inside its own write transaction: another connection
        // cannot change a description between the read and the write, which would
        // leave the old text indexed and the cache off the queue.
        std::optional<db::Transaction> batch_transaction;
        with_error_text(transaction_begin_error, [&] { batch_transaction.emplace(conn, "BEGIN IMMEDIATE"); });
        const auto& rows = drain.next_batch();
        if (rows.empty()) {
            with_error_text(index_write_error, [&] { batch_transaction->commit(); });
            break;
        }
        total += rows.size();
        drain.write(rows);  // a failure rolls the batch back as the transaction ends
        with_error_text(index_write_error, [&] { batch_transaction->commit(); });
        if (on_batch) on_batch(total);
    }
    drain.finish();
    return total;
}

PartialDrain drain_for(db::Connection& conn, std::chrono::steady_clock::duration budget, std::size_t batch_rows) {
    const auto began = std::chrono::steady_clock::now();
    PartialDrain done;
    if (count_pending(conn) == 0) {
        done.queue_empty = true;
        return done;
    }
    const FastSecureDelete fast_delete(conn);
    QueueDrain drain(conn, batch_rows);
    do {
        const auto& rows = drain.next_batch();
        if (rows.empty()) {
            drain.finish();
            done.queue_empty = true;
            break;
        }
        drain.write(rows);
        done.indexed += rows.size();
    } while (std::chrono::steady_clock::now() - began < budget);
    return done;
}

uint64_t sync_description_index(AppStateInner& state) {
    return state.connection ? drain_description_queue(*state.connection) : 0;
}

void collect_pending_rows(db::Statement& batch_query, std::vector<PendingDescription>& out) {
    while (batch_query.step()) {
        out.push_back(PendingDescription{batch_query.get_int(0), batch_query.get_opt_text(1), batch_query.get_opt_text(2)});
    }
}

}  // namespace sorvane::fts
