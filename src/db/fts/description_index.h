#pragma once
// The description index: turning queued caches (`cache_desc_pending`) into
// rows of the full-text index `cache_desc_fts`. Cache writers only queue (the
// schema's triggers do that); whoever is about to search, and every bulk
// writer after writing, drains the queue with one of these.
//
//   macro run, macro search functions, transfer  → flush_description_index(conn)
//                                                  inside their open transaction
//   a whole drain of the active collection       → sync_description_index(*state)
//   description rules                            → drain_description_queue(conn)
//   the background drainer after imports         → drain_for(conn, budget, rows)
//   (description_drainer.h)                        inside its own short transactions
//
// Every failure throws UserError with its German text (see index_errors.h).
#include "db/sqlite.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::fts {

inline constexpr std::size_t kDescriptionBatchSize = 2000;

// One queued cache with its current descriptions.
struct PendingDescription {
    int64_t cache_id = 0;
    std::optional<std::string> short_description;
    std::optional<std::string> long_description;
};

// Rows in the queue (0 without an active collection).
uint64_t count_pending_descriptions(db::Connection& conn);
uint64_t count_pending_descriptions(AppStateInner& state);

// Drains the whole queue inside the transaction the caller has open on `conn`;
// begins, commits and rolls back nothing. Answers the number of index rows written.
uint64_t flush_description_index(db::Connection& conn);

// Called after each committed batch with the number of rows indexed so far.
using DrainProgress = std::function<void(uint64_t indexed)>;

// Drains the whole queue of `conn` (outside any transaction), one transaction
// per batch of 2000; batches committed before a failure stay committed.
uint64_t drain_description_queue(db::Connection& conn, const DrainProgress& on_batch = {});

// What one call of drain_for did.
struct PartialDrain {
    uint64_t indexed = 0;
    bool queue_empty = false;  // nothing was left queued when it ended
};

// Drains inside the transaction the caller has open on `conn`, `batch_rows`
// caches at a time, until the queue is empty or, after a batch (one at
// least), `budget` has passed since the call began. Begins, commits and rolls back nothing.
PartialDrain drain_for(db::Connection& conn, std::chrono::steady_clock::duration budget, std::size_t batch_rows);

// drain_description_queue on the active collection; 0 without one. The caller
// holds the application lock.
uint64_t sync_description_index(AppStateInner& state);

// Reads the rows of an executed batch query (cache id, short, long) into `out`.
// Throws the database error of the first row that fails.
void collect_pending_rows(db::Statement& batch_query, std::vector<PendingDescription>& out);

}  // namespace sorvane::fts
