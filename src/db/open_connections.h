#pragma once
// A process-wide register of the collection files that connections other than
// the active one hold open (a macro run's, a transfer's). Deleting or renaming
// a file under such a connection would go through on Linux and lose that
// connection's writes, so those commands ask here first.
//
// Use: open with `open_registered_collection` (or take a lease with
// `hold_open_collection` right after opening a connection yourself) and keep
// the lease as long as the connection lives.
#include "db/schema.h"
#include "db/sqlite.h"

#include <cstdint>
#include <filesystem>

namespace sorvane::db {

// While alive, the file it was taken for counts as held open. Movable.
class OpenCollectionLease {
public:
    OpenCollectionLease() = default;
    OpenCollectionLease(OpenCollectionLease&& other) noexcept;
    OpenCollectionLease& operator=(OpenCollectionLease&& other) noexcept;
    OpenCollectionLease(const OpenCollectionLease&) = delete;
    OpenCollectionLease& operator=(const OpenCollectionLease&) = delete;
    ~OpenCollectionLease();
    void release();

private:
    friend OpenCollectionLease hold_open_collection(const std::filesystem::path& path);
    explicit OpenCollectionLease(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

// Registers the existing file at `path` (by device and inode, so another
// spelling or a later rename still finds it). A missing file registers nothing.
OpenCollectionLease hold_open_collection(const std::filesystem::path& path);

// True when a live lease names the file at `path` (links followed).
bool is_collection_held_open(const std::filesystem::path& path);

// A connection with its lease; the lease is released after the connection closes.
struct RegisteredConnection {
    OpenCollectionLease lease;  // declared first: destroyed after the connection
    Connection connection;
};

// Opens with the collection open settings and registers the file. Runs no
// schema step (the caller runs init_schema). Throws SqliteError.
// `create` false: a missing file fails instead of becoming an empty collection.
RegisteredConnection open_registered_collection(const std::filesystem::path& path, bool create = true);

}  // namespace sorvane::db
