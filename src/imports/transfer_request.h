#pragma once
// The request of a copy or move of caches into another collection, as the
// interface's transfer dialog and the pocket-query housekeeping send it.
#include "core/record_reader.h"
#include "util/json.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::imports {

struct TransferCachesRequest {
    std::vector<std::string> gc_codes;
    std::optional<std::string> target_db_path;
    std::optional<std::string> new_target_db_name;
    std::string mode;             // "copy" or "move", checked by the transfer
    std::string conflict_policy;  // "skip", "newer" or "overwrite", checked by the transfer
};

// The fields the record reader checks the request against (repeated keys and
// wrong types fail with its text).
std::shared_ptr<const RecordSpec> transfer_request_spec();

// From the normal form the reader answers.
TransferCachesRequest transfer_request_from_json(const Json& record);

}  // namespace sorvane::imports
