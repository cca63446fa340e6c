#pragma once
// Description rule matching for the cache filter: the GC codes of the caches
// of the active collection whose descriptions satisfy the rule groups, in
// ascending cache id. Searches the description index after draining its queue.
#include "db/fts/filter_records.h"

#include <string>
#include <string_view>
#include <vector>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::fts {

// The rule's term as it is sought: trimmed, lower-cased, and every run of
// white space folded to one blank, as the index text holds it.
std::string prepared_term(std::string_view term);

// The term as an FTS5 string: double quotes doubled, the whole in double
// quotes, so every character is sought literally.
std::string fts5_string(std::string_view term);

// The work of `match_description_rules`; the caller holds the application
// lock. Without an active collection the answer is empty. Throws UserError.
std::vector<std::string> match_description_rules_body(AppStateInner& state,
                                                      const std::vector<DescriptionFilterGroup>& groups);

}  // namespace sorvane::fts
