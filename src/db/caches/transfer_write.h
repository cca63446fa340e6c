#pragma once
// Writing the loaded caches into the target collection under the conflict
// policy, the target's description index included, in one transaction.
#include "db/caches/transfer_rows.h"

#include <functional>
#include <string>
#include <vector>

namespace sorvane::caches {

enum class ConflictPolicy { Skip, Newer, Overwrite };

struct WriteCounts {
    uint64_t copied = 0;
    uint64_t updated = 0;
    uint64_t skipped = 0;
    uint64_t waypoints = 0;
    uint64_t logs = 0;
    std::vector<std::string> written_codes;  // stored codes, in writing order
};

struct WriteHooks {
    std::function<void(size_t index)> cache_done;  // after each cache, written or skipped, from 1
    std::function<void()> before_index;            // before the index flush
    std::function<void()> before_commit;           // after the index flush
};

// Begins the transaction, writes, flushes the index and commits; any failure
// rolls everything of this call back and throws UserError.
WriteCounts write_transfer_caches(db::Connection& target, const std::vector<TransferCache>& caches,
                                  ConflictPolicy policy, const WriteHooks& hooks);

}  // namespace sorvane::caches
