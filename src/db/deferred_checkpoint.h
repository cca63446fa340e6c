#pragma once
// Bulk writes (imports) commit without SQLite's automatic WAL checkpoint, which
// would otherwise copy the whole batch into the database file inside the
// commit, before the answer. The checkpoint runs once the writing is over, as
// a passive one on the blocking pool, where it holds up no answer.
//
//   db::DeferredCheckpoint deferred(app);  // before the first write
//   ... writes and commits ...
//   // the destructor restores the automatic checkpoint and schedules one
// A connection without the automatic checkpoint (0, or a WAL hook of its own,
// which the setting would replace) is left exactly as it is.
#include <memory>

namespace sorvane {
class App;
}

namespace sorvane::db {

class DeferredCheckpoint {
public:
    explicit DeferredCheckpoint(App& app);  // takes the state lock briefly
    ~DeferredCheckpoint();
    DeferredCheckpoint(const DeferredCheckpoint&) = delete;
    DeferredCheckpoint& operator=(const DeferredCheckpoint&) = delete;

private:
    App& app_;
    int pages_ = 0;  // the automatic checkpoint's page count before; 0: there was none, nothing changed
};

}  // namespace sorvane::db
