#pragma once
// Log rule matching for the cache filter: the GC codes of the caches of the
// active collection whose logs satisfy the rule groups, in ascending cache id.
// A rule holds for a cache with at least one log of the rule's type whose text
// or finder name contains the rule's text; a negated rule holds when none has.
#include "db/fts/filter_records.h"

#include <string>
#include <vector>

namespace sorvane {
class AppState;
}

namespace sorvane::fts {

// The work of `match_log_filter`: takes the application lock and holds it to
// the end. Without an active collection the answer is empty. Throws UserError.
std::vector<std::string> match_log_filter_blocking(AppState& state, const std::vector<LogFilterGroup>& groups);

}  // namespace sorvane::fts
