#pragma once
// Read connections beside the active one that read exactly the state the
// active connection reads, so that independent scans can be stepped at the
// same time on threads of their own.
//
// SQLite here has no snapshot API; the common state is proven instead. A
// probe connection reads `PRAGMA data_version` before the active connection
// and the readers begin their read transactions and again after: SQLite
// answers two different numbers whenever another connection committed in
// between. Equal numbers mean no commit fell between the first and the last
// beginning, so every transaction started from the same state. No lock is
// taken: writers are never held up, and a commit in that short window only
// sends the caller back to reading on its own connection.
//
//   auto readers = SnapshotReaders::open(conn.path(), 3);
//   if (!readers || !readers->begin_on_one_state([&] { /* BEGIN and a first read on conn */ }))
//       ...read everything on conn alone
//   readers->reader(0) ... reads the state conn reads
#include "db/open_connections.h"
#include "db/sqlite.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace sorvane::db {

class SnapshotReaders {
public:
    // `count` connections to read with and one more that probes for commits,
    // each opened with the collection's settings and holding its lease, so a
    // delete or rename of the file is refused while they live. Nullopt when one
    // of them cannot be opened.
    static std::optional<SnapshotReaders> open(const std::filesystem::path& file, std::size_t count);

    // Runs `begin_main` (it begins the caller's own read transaction and reads
    // once), then begins every reader's read transaction. True when no other
    // connection committed between the first beginning and the last: all of
    // them read one state. False, with no reader in a transaction, when one may
    // have or a reader could not begin; the caller then ends what `begin_main`
    // began. What `begin_main` throws passes through (no reader begun).
    bool begin_on_one_state(const std::function<void()>& begin_main);

    Connection& reader(std::size_t i) { return readers_[i].connection; }
    std::size_t size() const { return readers_.size(); }

private:
    SnapshotReaders() = default;
    std::vector<RegisteredConnection> readers_;
    std::optional<RegisteredConnection> probe_;
    // The readers' read transactions, ended before their connections close.
    std::deque<Transaction> reads_;
};

}  // namespace sorvane::db
