#include "db/snapshot_readers.h"

#include "db/schema.h"

#include <utility>

namespace sorvane::db {

namespace {

// A read transaction takes its state at its first read of the file, not at BEGIN.
constexpr const char* kFirstRead = "SELECT COUNT(*) FROM sqlite_schema";
// Each call outside a transaction reads afresh; it changes whenever another
// connection committed since this one's last read.
constexpr const char* kDataVersion = "PRAGMA data_version";

}  // namespace

std::optional<SnapshotReaders> SnapshotReaders::open(const std::filesystem::path& file, std::size_t count) {
    SnapshotReaders readers;
    try {
        readers.readers_.reserve(count);
        for (std::size_t i = 0; i < count; ++i) readers.readers_.push_back(open_registered_collection(file, false));
        readers.probe_.emplace(open_registered_collection(file, false));
    } catch (const SqliteError&) {
        return std::nullopt;
    }
    return readers;
}

bool SnapshotReaders::begin_on_one_state(const std::function<void()>& begin_main) {
    std::optional<int64_t> before;
    try {
        before = probe_->connection.query_int(kDataVersion);
    } catch (const SqliteError&) {
        return false;
    }
    begin_main();
    try {
        for (auto& r : readers_) {
            reads_.emplace_back(r.connection);
            r.connection.query_int(kFirstRead);
        }
        if (before && probe_->connection.query_int(kDataVersion) == before) return true;
    } catch (const SqliteError&) {
    }
    reads_.clear();
    return false;
}

}  // namespace sorvane::db
