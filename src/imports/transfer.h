#pragma once
// Copying or moving caches with their waypoints, attributes and logs from the
// active collection into another collection file, under a conflict policy.
// The caller holds the AppState lock for the whole run: the source is read
// and (for a move) changed only through the active connection; the target has
// a connection of its own that lives only for the call.
#include "imports/transfer_request.h"
#include "util/json.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::db {
struct RegisteredConnection;
}

namespace sorvane::imports {

struct TransferResult {
    std::string target_name;
    std::string target_path;
    std::string mode;
    uint64_t copied = 0;
    uint64_t updated = 0;
    uint64_t skipped = 0;
    uint64_t deleted_from_source = 0;
    uint64_t waypoints_transferred = 0;
    uint64_t logs_transferred = 0;
};

// Keys in the order the interface reads them.
Json transfer_result_to_json(const TransferResult& result);

// What a transfer tells while it runs. `progress` receives the stages
// "loading", "saving", "indexing" and "finalizing"; `finished` is told when
// each part of the work has ended ("loading", "writing", "indexing", "commit",
// "deletion", "checkpoint"), for measurements.
class TransferReporter {
public:
    virtual ~TransferReporter() = default;
    virtual void progress(std::string_view stage, uint64_t current, uint64_t total) = 0;
    virtual void finished(std::string_view /*part*/) {}
};

// The label of the progress events: the new name as sent, else the target
// file's stem, else "Datenbank".
std::string transfer_progress_label(const TransferCachesRequest& request);

// Takes the target's connection once everything is committed. The target
// writes without automatic WAL checkpoints, so its log holds the whole write
// until the connection closes, and the close copies it into the file (the
// checkpoint): handed to another thread, that copy runs after the answer.
// Without a hand-over the connection closes before the answer ("checkpoint").
using TargetHandOver = std::function<void(db::RegisteredConnection&& target)>;

// The whole operation; throws UserError with the German text of a failure.
TransferResult transfer_caches(AppStateInner& state, const TransferCachesRequest& request,
                               TransferReporter& reporter, const TargetHandOver& hand_over = {});

// The same operation for the pocket-query housekeeping: no progress at all.
TransferResult transfer_caches_for_housekeeping(AppStateInner& state, const TransferCachesRequest& request);

}  // namespace sorvane::imports
