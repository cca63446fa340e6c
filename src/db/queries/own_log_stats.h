#pragma once
// Word statistics of the user's own found logs in the active collection:
// counts, lengths, thanks phrases, the longest and shortest log and the most
// frequent words.
#include "util/json.h"

#include <optional>
#include <string>
#include <vector>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::queries {

// `cacher_name`: the finder to look for (blank or none: the finds of caches
// holding exactly one found log). `gc_codes`: the caches in scope (none: all
// found caches). Answers the OwnLogStats record; throws UserError with the
// German text of a database failure. The caller holds the AppState lock.
Json own_log_stats(AppStateInner& state, const std::optional<std::string>& cacher_name,
                   const std::optional<std::vector<std::string>>& gc_codes);

}  // namespace sorvane::queries
