#include "db/snapshot_readers.h"

#include "db/schema.h"

#include <sqlite3.h>

#include <utility>

namespace sorvane::db {

namespace {

// A read transaction takes its state at its first read of the file, not at BEGIN.
constexpr const char* kFirstRead = "SELECT COUNT(*) FROM sqlite_schema";

void end_quietly(Connection& conn) {
    if (!conn.in_transaction()) return;
    try {
        conn.exec("ROLLBACK");
    } catch (const SqliteError&) {
    }
}

// The write lock for as long as it lives; nothing is written under it.
class WriteLock {
public:
    explicit WriteLock(Connection& conn) : conn_(conn) {}
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    ~WriteLock() { end_quietly(conn_); }

    // False when another connection holds it (or it cannot be had at all).
    bool try_take() {
        try {
            conn_.exec("BEGIN IMMEDIATE");
            return true;
        } catch (const SqliteError&) {
            end_quietly(conn_);
            return false;
        }
    }

private:
    Connection& conn_;
};

}  // namespace

std::optional<SnapshotReaders> SnapshotReaders::open(const std::filesystem::path& file, std::size_t count) {
    SnapshotReaders readers;
    try {
        readers.readers_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) readers.readers_.push_back(open_registered_collection(file, false));
        readers.lock_.emplace(open_registered_collection(file, false));
    } catch (const SqliteError&) {
        return std::nullopt;
    }
    // Tried once: a writer at work is never waited for, the caller reads alone then.
    sqlite3_busy_timeout(readers.lock_->connection.handle(), 0);
    return readers;
}

bool SnapshotReaders::begin_on_one_state(const std::function<void()>& begin_main) {
    WriteLock lock(lock_->connection);
    if (!lock.try_take()) return false;
    begin_main();
    try {
        for (auto& r : readers_) {
            r.connection.exec("BEGIN DEFERRED");
            r.connection.query_int(kFirstRead);
        }
    } catch (const SqliteError&) {
        for (auto& r : readers_) end_quietly(r.connection);
        return false;
    }
    return true;
}

}  // namespace sorvane::db
