#include "db/bulk_write_settings.h"

#include "core/app.h"
#include "db/open_connections.h"
#include "db/sqlite.h"

#include <fmt/format.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace sorvane::db {
namespace {

// The settings are a speed matter only: a connection that refuses them still
// writes correctly, so failures are ignored here.
void exec_quietly(Connection& conn, const std::string& sql) {
    try {
        conn.exec(sql.c_str());
    } catch (const SqliteError&) {
    }
}

long long query_quietly(Connection& conn, const char* sql) {
    try {
        return conn.query_int(sql).value_or(0);
    } catch (const SqliteError&) {
        return 0;
    }
}

// PRAGMA cache_size counts pages when positive, KiB when negative.
long long cache_kib(Connection& conn, long long setting) {
    if (setting < 0) return -setting;
    return setting * query_quietly(conn, "PRAGMA page_size") / 1024;
}

// A passive checkpoint copies the pages but leaves the log as long as the
// import made it (hundreds of MB). Once the pages are copied a truncating
// checkpoint has little left to do: it empties the log when no reader is on
// it. It holds the write lock meanwhile, and a transaction of the collection's
// connection that began as a read would then fail to write ("database is
// locked") instead of waiting: so it runs under the state lock, while no
// command uses that connection. It never waits for a reader, and tries a few
// times, as the commands after an import read briefly; a log it could not
// empty is cut back by the next write (journal_size_limit).
void shrink_log(App& app, const Connection* active, Connection& checkpointer) {
    constexpr int kTries = 10;
    constexpr auto kPause = std::chrono::milliseconds(20);
    exec_quietly(checkpointer, "PRAGMA busy_timeout = 0");
    for (int i = 0; i < kTries; ++i) {
        if (i > 0) std::this_thread::sleep_for(kPause);
        auto state = app.state().lock();
        if (state->connection.get() != active || state->connection->path() != checkpointer.path()) return;
        try {
            // The first column is 1 while a reader (or another writer) is in the way.
            if (checkpointer.query_int("PRAGMA wal_checkpoint(TRUNCATE)").value_or(1) == 0) return;
        } catch (const SqliteError&) {
            return;
        }
    }
}

}  // namespace

BulkWriteSettings::BulkWriteSettings(App& app) : app_(app) {
    auto state = app_.state().lock();
    if (!state->connection) return;
    Connection& conn = *state->connection;
    connection_ = &conn;
    checkpoint_pages_ = static_cast<int>(query_quietly(conn, "PRAGMA wal_autocheckpoint"));
    if (checkpoint_pages_ > 0) exec_quietly(conn, "PRAGMA wal_autocheckpoint = 0");
    const long long cache = query_quietly(conn, "PRAGMA cache_size");
    if (cache != 0 && cache_kib(conn, cache) < kBulkCacheKiB) {
        cache_size_ = cache;
        exec_quietly(conn, fmt::format("PRAGMA cache_size = {}", -kBulkCacheKiB));
    }
}

BulkWriteSettings::~BulkWriteSettings() {
    if (!connection_) return;
    try {
        std::filesystem::path file;
        {
            auto state = app_.state().lock();
            if (state->connection.get() != connection_) return;
            if (cache_size_ != 0) exec_quietly(*state->connection, fmt::format("PRAGMA cache_size = {}", cache_size_));
            if (checkpoint_pages_ <= 0) return;
            exec_quietly(*state->connection, fmt::format("PRAGMA wal_autocheckpoint = {}", checkpoint_pages_));
            file = state->connection->path();
        }
        // On a connection of its own: copying the batch's pages into the file
        // takes a while (0.4 s after 10,000 caches and their index), and the
        // commands that follow an import (the list, the status) read through
        // the collection's connection meanwhile instead of waiting for it.
        app_.executor().spawn_blocking([&app = app_, connection = connection_, file] {
            try {
                // Registered like every other connection beside the active one: a delete
                // or rename of the collection is refused while the checkpoint copies pages.
                const OpenCollectionLease lease = hold_open_collection(file);
                Connection checkpointer = Connection::open_existing(file);
                exec_quietly(checkpointer, "PRAGMA wal_checkpoint(PASSIVE)");
                shrink_log(app, connection, checkpointer);
            } catch (const SqliteError&) {
                // Gone or unreadable meanwhile: the next automatic checkpoint copies the pages.
            }
        });
    } catch (...) {
        // Without the scheduled checkpoint the next commit takes it.
    }
}

}  // namespace sorvane::db
