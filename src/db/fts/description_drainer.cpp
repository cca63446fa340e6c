#include "db/fts/description_drainer.h"

#include "db/fts/description_index.h"
#include "db/open_connections.h"
#include "core/app.h"
#include "core/app_state.h"
#include "core/error_log.h"
#include "core/user_error.h"

#include <optional>

namespace sorvane::fts {

namespace {

// Another connection holds the write lock longer than the busy timeout (a
// macro run of another program, say): the drain tries again after this.
constexpr auto kBusyRetry = std::chrono::milliseconds(200);

bool names_same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

DescriptionDrainer& description_drainer(App& app) { return app.subsystem<DescriptionDrainer>(); }

DescriptionDrainer::DescriptionDrainer(AppState& app_state, StateChange on_change)
    : app_state_(app_state), on_change_(std::move(on_change)) {}

DescriptionDrainer::~DescriptionDrainer() { stop(); }

void DescriptionDrainer::set_pace(const Pace& pace) {
    std::lock_guard lock(mutex_);
    pace_ = pace;
}

void DescriptionDrainer::start_if_pending(AppStateInner& state) {
    if (!state.connection || !state.config.active_db) return;
    try {
        if (count_pending_descriptions(*state.connection) == 0) return;
    } catch (const UserError&) {
        return;  // the next reader of the index drains, and reports, it
    }
    const std::filesystem::path path = *state.config.active_db;
    std::lock_guard control(control_);
    {
        std::lock_guard lock(mutex_);
        if (running_ && names_same_file(path_, path)) return;
    }
    // A drain of another file, or one that has just ended (it ends only while
    // the lock the caller holds was its own, so it no longer needs it).
    end_worker();
    {
        std::lock_guard lock(mutex_);
        running_ = true;
        path_ = path;
    }
    announce(true);
    worker_ = std::thread([this, path] { run(path); });
}

void DescriptionDrainer::stop() {
    std::lock_guard control(control_);
    end_worker();
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    changed_.notify_all();
    announce(false);
}

void DescriptionDrainer::end_worker() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    std::lock_guard lock(mutex_);
    stopping_ = false;
}

bool DescriptionDrainer::building() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void DescriptionDrainer::wait_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !running_; });
}

DescriptionDrainer::Hold::Hold(DescriptionDrainer& drainer) : drainer_(drainer) {
    std::unique_lock lock(drainer_.mutex_);
    ++drainer_.holds_;
    drainer_.changed_.wait(lock, [&] { return !drainer_.in_transaction_; });
}

DescriptionDrainer::Hold::~Hold() {
    {
        std::lock_guard lock(drainer_.mutex_);
        --drainer_.holds_;
    }
    drainer_.changed_.notify_all();
}

void DescriptionDrainer::announce(bool building) {
    {
        std::lock_guard lock(mutex_);
        if (announced_ == building) return;
        announced_ = building;
    }
    if (on_change_) on_change_(building);
}

bool DescriptionDrainer::wait_for_stop(std::chrono::steady_clock::duration d) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, d, [&] { return stopping_; });
}

void DescriptionDrainer::finish_run() {
    announce(false);  // before the waiters learn of the end, so they see the event
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    changed_.notify_all();
}

DescriptionDrainer::Turn DescriptionDrainer::drain_once(db::Connection& conn, const Pace& pace) {
    std::optional<db::Transaction> transaction;
    try {
        transaction.emplace(conn, "BEGIN IMMEDIATE");
    } catch (const db::SqliteError& e) {
        if ((e.code & 0xff) == SQLITE_BUSY || (e.code & 0xff) == SQLITE_LOCKED) return Turn::Busy;
        write_error_log("index.drain", std::string("Transaktion konnte nicht gestartet werden: ") + e.what());
        return Turn::Failed;
    }
    try {
        const PartialDrain done = drain_for(conn, pace.budget, pace.batch_rows);
        transaction->commit();
        return done.queue_empty ? Turn::QueueEmpty : Turn::More;
    } catch (const UserError& e) {
        write_error_log("index.drain", e.what());
    } catch (const db::SqliteError& e) {
        write_error_log("index.drain", std::string("Suchindex konnte nicht gespeichert werden: ") + e.what());
    }
    return Turn::Failed;  // the transaction rolls back: its caches stay queued
}

void DescriptionDrainer::run(std::filesystem::path path) {
    std::optional<db::RegisteredConnection> opened;
    try {
        opened.emplace(db::open_registered_collection(path, /*create=*/false));
    } catch (const std::exception& e) {
        write_error_log("index.drain", std::string("Suchindex: Datenbank konnte nicht geöffnet werden: ") + e.what());
        finish_run();
        return;
    }
    Pace first_pace;
    {
        std::lock_guard lock(mutex_);
        first_pace = pace_;
    }
    if (wait_for_stop(first_pace.start_delay)) return;
    for (;;) {
        Pace pace;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || holds_ == 0; });
            if (stopping_) return;
            pace = pace_;
        }
        std::chrono::steady_clock::duration pause = pace.pause;
        {
            auto guard = app_state_.try_lock();
            bool my_turn = false;
            if (guard.owns_lock()) {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                my_turn = in_transaction_ = holds_ == 0;  // else it gives the lock back and waits for the hold
            }
            if (my_turn) {
                const Turn turn = drain_once(opened->connection, pace);
                {
                    std::lock_guard lock(mutex_);
                    in_transaction_ = false;
                }
                changed_.notify_all();
                if (turn == Turn::QueueEmpty || turn == Turn::Failed) {
                    // Still under the lock: an import committing after this starts a new drain.
                    finish_run();
                    return;
                }
                if (turn == Turn::Busy) pause = kBusyRetry;
            }
        }
        // Between transactions the lock is free for the commands waiting for it.
        if (wait_for_stop(pause)) return;
    }
}

}  // namespace sorvane::fts
