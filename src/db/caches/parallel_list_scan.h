#pragma once
// The cache list with its scans stepped at the same time: the list order and
// the cache rows on the active connection, the waypoint counts, log summaries
// and attributes each on a read connection of its own, every one of them
// reading the same state of the file (db/snapshot_readers.h). The extras are
// built by the threads that step them; the cache rows are copied into batches
// that a few building threads complete with the extras once those are all
// read. Internal to the list.
#include "db/caches/cache_list.h"
#include "db/caches/list_scans.h"
#include "db/snapshot_readers.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <latch>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvane::caches::list_scans {

// The test seam of cache_list.h; empty: nothing.
std::function<void(ListReadMoment)>& read_moment_hook();

inline void at_moment(ListReadMoment moment) {
    if (auto& hook = read_moment_hook()) hook(moment);
}

// The failure that comes first in the order one connection would have met it:
// by scan, then by batch.
class FirstFailure {
public:
    static uint64_t rank(Scan scan, uint64_t batch = 0) { return (static_cast<uint64_t>(scan) << 40) | batch; }

    void offer(uint64_t rank, std::exception_ptr failure) {
        std::lock_guard lock(mutex_);
        if (failure_ && rank >= rank_) return;
        rank_ = rank;
        failure_ = std::move(failure);
    }
    bool any() {
        std::lock_guard lock(mutex_);
        return failure_ != nullptr;
    }
    void rethrow_if_any() {
        std::lock_guard lock(mutex_);
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::mutex mutex_;
    uint64_t rank_ = std::numeric_limits<uint64_t>::max();
    std::exception_ptr failure_;
};

// Threads made before the read begins, each waiting until it is let go (or
// sent home, when the read cannot go on with them). Joined on destruction.
class Crew {
public:
    Crew() : go_(go_promise_.get_future().share()) {}
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() {
        if (!decided_) go_promise_.set_value(false);
        for (auto& t : threads_) t.join();
    }

    // False when the thread could not be made.
    template <class Work>
    bool add(Work work) {
        try {
            threads_.emplace_back([this, work = std::move(work)]() mutable {
                if (go_.get()) work();
            });
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }
    void go() {
        decided_ = true;
        go_promise_.set_value(true);
    }

private:
    std::promise<bool> go_promise_;
    std::shared_future<bool> go_;
    bool decided_ = false;
    std::vector<std::thread> threads_;
};

// The cache rows wait this many batches at most for the extras to be read
// (some 32 MiB): the stepping thread copies on meanwhile.
constexpr size_t kWaitingBatches = 128;

template <class Sink>
class ParallelListScan {
public:
    static constexpr Scan kExtras[] = {Scan::WaypointCounts, Scan::LogSummaries, Scan::Attributes};
    static constexpr size_t kExtraScans = std::size(kExtras);

    ParallelListScan(db::Connection& conn, Sink& sink) : conn_(conn), sink_(sink) {}

    // False when the scans cannot run so (readers or threads not to be had, or
    // a commit while the readers began): nothing was read or handed to the
    // sink then. Throws UserError with the list's texts, the first failure in
    // the order one connection would have met it.
    bool run() {
        if (conn_.in_transaction()) return false;
        auto readers = db::SnapshotReaders::open(conn_.path(), kExtraScans);
        if (!readers) return false;
        {
            Crew crew;
            for (size_t i = 0; i < kExtraScans; ++i) {
                if (!crew.add([this, i, r = &readers->reader(i)] { read_extras(kExtras[i], *r); })) return false;
            }
            for (size_t slot = 0; slot < Sink::kSlots; ++slot) {
                if (!crew.add([this, slot] { build(slot); })) return false;
            }
            std::optional<db::Transaction> main_read;
            std::optional<db::Statement> list;
            bool list_has_row = false;
            const bool begun = readers->begin_on_one_state([&] {
                main_read.emplace(conn_);
                list.emplace(prepare_or_fail(conn_, kCacheListQuery, kCacheRowTexts.prepare));
                list_has_row = first_step(*list, kCacheRowTexts);
                at_moment(ListReadMoment::ReadersBeginning);
            });
            if (!begun) return false;
            at_moment(ListReadMoment::ReadersBegun);
            crew.go();
            step_on_this_connection(*list, list_has_row);
        }
        failures_.rethrow_if_any();
        return true;
    }

private:
    // The list order, then the cache rows into batches. Whatever happens, the
    // order is published and the pipe closed, so that no thread waits for ever.
    void step_on_this_connection(db::Statement& list, bool list_has_row) {
        bool order_read = false;
        try {
            const ScanTexts& texts = texts_of(Scan::ListOrder);
            auto st = prepare_or_fail(conn_, kListOrderQuery, texts.prepare);
            bool has_row = first_step(st, texts);
            try {
                while (has_row) {
                    order_.take(st);
                    has_row = st.step();
                }
            } catch (const db::SqliteError& e) {
                fail_with(texts.row, e);
            }
            order_.complete();
            extras_.emplace(order_);
            sink_.start(order_.codes.size(), Sink::kSlots);
            order_read = true;
        } catch (...) {
            failures_.offer(FirstFailure::rank(Scan::ListOrder), std::current_exception());
        }
        order_ready_.set_value(order_read);
        if (order_read) {
            try {
                send_rows(list, list_has_row, Scan::CacheRows, pipe_);
            } catch (const BuildingStopped&) {
            } catch (...) {
                send_failure(pipe_, std::current_exception());
            }
        }
        pipe_.close();
    }

    void read_extras(Scan scan, db::Connection& reader) {
        try {
            const ScanTexts& texts = texts_of(scan);
            auto st = prepare_or_fail(reader, sql_of(scan), texts.prepare);
            bool has_row = first_step(st, texts);
            if (order_read_.get()) {
                CodePositions::Cursor cursor(extras_->positions);
                try {
                    while (has_row) {
                        extras_->take(scan, st, cursor);
                        has_row = st.step();
                    }
                } catch (const db::SqliteError& e) {
                    fail_with(texts.row, e);
                }
            }
        } catch (...) {
            failures_.offer(FirstFailure::rank(scan), std::current_exception());
        }
        extras_read_.count_down();
    }

    // Completes cache rows with their extras once every extras scan is read.
    // Batches come in the order they were sent: when one fails, those still
    // waiting all come after it, and those taken before it finish first.
    void build(size_t slot) {
        try {
            if (order_read_.get()) sink_.prepare_slot(slot);
        } catch (...) {
            // No memory for the slot's text: the list fails as a whole.
            failures_.offer(FirstFailure::rank(Scan::CacheRows), std::current_exception());
        }
        extras_read_.wait();
        if (!failures_.any()) {
            try {
                build_rows(slot);
            } catch (...) {
                failures_.offer(FirstFailure::rank(Scan::CacheRows, kAfterEveryBatch), std::current_exception());
            }
        }
        if (failures_.any()) pipe_.stop();
    }

    static constexpr uint64_t kAfterEveryBatch = (uint64_t{1} << 40) - 1;

    void build_rows(size_t slot) {
        CacheRowTaker<Sink> taker(order_, *extras_, sink_, slot);
        while (auto taken = pipe_.next()) {
            const ScanBatch& batch = **taken;
            if (failures_.any()) return;
            try {
                try {
                    for (size_t i = 0; i < batch.rows.size(); ++i) taker.take(batch.rows.row(i));
                } catch (const db::SqliteError& e) {
                    fail_with(texts_of(Scan::CacheRows).row, e);
                }
                if (batch.failure) std::rethrow_exception(batch.failure);
            } catch (...) {
                failures_.offer(FirstFailure::rank(Scan::CacheRows, batch.seq), std::current_exception());
                return;
            }
            pipe_.give_back(std::move(*taken));
        }
    }

    db::Connection& conn_;
    Sink& sink_;
    FirstFailure failures_;
    ListOrder order_;
    std::optional<ExtrasByPosition> extras_;
    std::promise<bool> order_ready_;  // true: the order and the extras' places are there
    std::shared_future<bool> order_read_ = order_ready_.get_future().share();
    std::latch extras_read_{static_cast<std::ptrdiff_t>(kExtraScans)};
    BatchPipe pipe_{kWaitingBatches};
};

}  // namespace sorvane::caches::list_scans
