#include "db/deferred_checkpoint.h"

#include "core/app.h"
#include "db/sqlite.h"

#include <fmt/format.h>

namespace sorvane::db {
namespace {

// The setting is a speed matter only: a connection that refuses it still
// writes correctly, so failures are ignored here.
void exec_quietly(AppStateInner& state, const char* sql) {
    if (!state.connection) return;
    try {
        state.connection->exec(sql);
    } catch (const SqliteError&) {
    }
}

}  // namespace

DeferredCheckpoint::DeferredCheckpoint(App& app) : app_(app) {
    auto state = app_.state().lock();
    if (!state->connection) return;
    try {
        pages_ = static_cast<int>(state->connection->query_int("PRAGMA wal_autocheckpoint").value_or(0));
    } catch (const SqliteError&) {
        pages_ = 0;
    }
    if (pages_ > 0) exec_quietly(*state, "PRAGMA wal_autocheckpoint = 0");
}

DeferredCheckpoint::~DeferredCheckpoint() {
    if (pages_ <= 0) return;
    try {
        {
            auto state = app_.state().lock();
            exec_quietly(*state, fmt::format("PRAGMA wal_autocheckpoint = {}", pages_).c_str());
        }
        App& app = app_;
        app.executor().spawn_blocking([&app] {
            auto state = app.state().lock();
            exec_quietly(*state, "PRAGMA wal_checkpoint(PASSIVE)");
        });
    } catch (...) {
        // Without the scheduled checkpoint the next commit takes it.
    }
}

}  // namespace sorvane::db
