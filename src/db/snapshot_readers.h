#pragma once
// Read connections beside the active one that read exactly the state the
// active connection reads, so that independent scans can be stepped at the
// same time on threads of their own.
//
// SQLite here has no snapshot API; the common state comes from the write lock.
// While one connection holds it (BEGIN IMMEDIATE) no connection can commit, so
// every read transaction begun meanwhile starts from the same state: the last
// one committed. The lock is then given back with nothing written, and each
// reader keeps that state for its transaction while others commit again.
//
//   auto readers = SnapshotReaders::open(conn.path(), 3);
//   if (!readers || !readers->begin_on_one_state([&] { /* BEGIN and a first read on conn */ }))
//       ...read everything on conn alone
//   readers->reader(0) ... reads the state conn reads
#include "db/open_connections.h"
#include "db/sqlite.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace sorvane::db {

class SnapshotReaders {
public:
    // `count` connections to read with and one more that takes the write lock,
    // each opened with the collection's settings and holding its lease, so a
    // delete or rename of the file is refused while they live. Nullopt when one
    // of them cannot be opened.
    static std::optional<SnapshotReaders> open(const std::filesystem::path& file, std::size_t count);

    // Takes the write lock if it is free at once (never waits for a writer).
    // While it is held, `begin_main` runs (it begins the caller's own read
    // transaction and reads once), then every reader begins its read
    // transaction; the lock is given back before this returns. False, with no
    // reader in a transaction, when the lock was taken or a reader could not
    // begin; the caller then ends what `begin_main` began. What `begin_main`
    // throws passes through (lock given back, no reader begun).
    bool begin_on_one_state(const std::function<void()>& begin_main);

    Connection& reader(std::size_t i) { return readers_[i].connection; }
    std::size_t size() const { return readers_.size(); }

private:
    SnapshotReaders() = default;
    std::vector<RegisteredConnection> readers_;
    std::optional<RegisteredConnection> lock_;
};

}  // namespace sorvane::db
