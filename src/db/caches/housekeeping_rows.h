#pragma once
// What the pocket-query housekeeping reads and writes of the stored caches:
// the found ones and those not of the Adventure Lab type, with the names that
// tell the user's own caches, and the archiving and marking of the caches no
// query held, prepared once for all of them. On the caller's connection,
// inside whatever transaction it holds; failures throw db::SqliteError.
#include "db/sqlite.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::caches {

struct HousekeepingRow {
    int64_t id = 0;
    std::string_view gc_code;  // valid during the visit
    bool archived = false;
    std::optional<std::string> owner, placed_by;
};
using HousekeepingVisit = std::function<void(const HousekeepingRow&)>;

// The found caches, by code.
void visit_found_caches(db::Connection& conn, const HousekeepingVisit& visit);
// Every cache whose type is not "Adventure Lab", in the table's order.
void visit_caches_but_labs(db::Connection& conn, const HousekeepingVisit& visit);

// Archives (archived, not available) and marks (one of user_data_1..4 set to
// a text) caches by row id.
class MissingCacheMarks {
public:
    // `archive`: whether archive() is used; `user_field`: the field mark()
    // writes (2, 3 or 4, anything else the first), none when it is not used.
    MissingCacheMarks(db::Connection& conn, bool archive, std::optional<int> user_field);
    void archive(int64_t id);
    void mark(int64_t id, std::string_view value);

private:
    std::optional<db::Statement> archive_, mark_;
};

}  // namespace sorvane::caches
