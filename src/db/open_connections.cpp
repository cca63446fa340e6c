/*
 * Keeps a mutex-guarded, process-wide map from lease ids to file identities and answers whether a
 * file is held. Each lease has its own entry, so a file leased twice stays held until both leases
 * are released or destroyed.
 */
#include "db/open_connections.h"

#include "db/collection_paths.h"
#include "db/schema.h"

#include <map>
#include <mutex>
#include <utility>

namespace sorvane::db {

namespace {

struct Registry {
    std::mutex mutex;
    // Starts at 1 because id 0 marks a lease that holds nothing.
    uint64_t next_id = 1;
    std::map<uint64_t, FileIdentity> held;
};

Registry& registry() {
    static Registry r;
    return r;
}

}  // namespace

OpenCollectionLease::OpenCollectionLease(OpenCollectionLease&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

OpenCollectionLease& OpenCollectionLease::operator=(OpenCollectionLease&& other) noexcept {
    if (this != &other) {
        // Drop the current entry first; overwriting its id would leave that file registered until
        // the process ends.
        release();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

OpenCollectionLease::~OpenCollectionLease() { release(); }

void OpenCollectionLease::release() {
    if (id_ == 0) return;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.held.erase(id_);
    id_ = 0;
}

OpenCollectionLease hold_open_collection(const std::filesystem::path& path) {
    auto identity = file_identity(path);
    if (!identity) return OpenCollectionLease();
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    uint64_t id = r.next_id++;
    r.held.emplace(id, *identity);
    return OpenCollectionLease(id);
}

bool is_collection_held_open(const std::filesystem::path& path) {
    auto identity = file_identity(path);
    if (!identity) return false;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [id, held] : r.held) {
        if (held == *identity) return true;
    }
    return false;
}

RegisteredConnection open_registered_collection(const std::filesystem::path& path, bool create) {
    // Open before registering: a file that is only now being created has no identity earlier, and
    // the lease would be empty.
    auto conn = open_collection_connection(path, create);
    auto lease = hold_open_collection(path);
    return RegisteredConnection{std::move(lease), std::move(conn)};
}

}  // namespace sorvane::db
