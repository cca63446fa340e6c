#pragma once
// What a collection file holds, reduced to a comparable fingerprint: the row
// counts of the main tables and an order-independent checksum over every row
// of every stored table (row ids left out, since VACUUM may renumber them, and
// the write-time columns "…_at", which differ between two runs of one write).
// The description index's tables are left out: the program fills them in its
// own transactions after an import, from a connection of their own; the
// integrity check covers them instead.
#include <cstdint>
#include <filesystem>
#include <string>

namespace sorvane::robustness {

struct CollectionState {
    int64_t caches = 0;
    int64_t logs = 0;
    int64_t waypoints = 0;
    uint64_t rows = 0;
    uint64_t checksum = 0;
    bool operator==(const CollectionState&) const = default;
};

// Opens the file read-write (as the program does, so a crash's WAL is
// recovered) and reads its state. Throws db::SqliteError.
CollectionState read_collection_state(const std::filesystem::path& path);

// PRAGMA integrity_check's first answer ("ok" when sound), then the
// description index's own check.
std::string integrity_check(const std::filesystem::path& path);

// One line ("caches logs waypoints rows checksum") and back.
std::string to_line(const CollectionState& s);
CollectionState from_line(const std::string& line);

}  // namespace sorvane::robustness
