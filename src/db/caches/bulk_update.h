#pragma once
// The same values set on many caches: the four user fields, found, the found
// date, the status and the user flag, each only when asked for. The SET list
// is built from a fixed table of column names; the request supplies values only.
#include "db/sqlite.h"
#include "util/json.h"
#include "core/record_reader.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sorvane::caches {

struct BulkUpdateCachesRequest {
    std::vector<std::string> gc_codes;
    bool set_user_data[4] = {false, false, false, false};
    std::optional<std::string> user_data[4];
    bool set_found = false;
    bool found = false;
    bool set_found_date = false;
    std::optional<std::string> found_date;
    bool set_status = false;
    bool available = false;
    bool archived = false;
    bool set_user_flag = false;
    bool user_flag = false;
};

std::shared_ptr<const RecordSpec> bulk_update_request_spec();
BulkUpdateCachesRequest bulk_update_request_from_json(const Json& normal);

using BulkValue = std::variant<std::optional<std::string>, int64_t>;

struct BulkUpdateStatement {
    std::string sql;                // "UPDATE caches SET … WHERE gc_code = ?{n}"
    std::vector<BulkValue> values;  // ?1 … ?{n-1}
};

// None when no field is asked for.
std::optional<BulkUpdateStatement> build_bulk_update(const BulkUpdateCachesRequest& request);

// Whether the request changes nothing: no codes, or no field asked for.
bool bulk_update_changes_nothing(const BulkUpdateCachesRequest& request);

// The total of rows changed, in one transaction on the collection's connection
// (the command takes the lock and the connection); throws UserError.
uint64_t bulk_update_caches(db::Connection& conn, const BulkUpdateCachesRequest& request);

}  // namespace sorvane::caches
