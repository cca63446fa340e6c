#pragma once
// Placeholder caches for a list of GC codes the user pasted: one minimal row
// per new code, which a later import of the code fills in.
#include "core/app_state.h"
#include "util/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::gpx {

struct GcCodeImportResult {
    std::uint64_t total_unique = 0;
    std::uint64_t inserted = 0;
    std::uint64_t already_exists = 0;
    std::vector<std::string> inserted_codes;
    std::uint64_t total_in_db = 0;
};

// {totalUnique, inserted, alreadyExists, insertedCodes, totalInDb}
Json gc_code_import_to_json(const GcCodeImportResult& result);

// The valid codes (trimmed, upper-cased, "GC" and 3 to 10 ASCII letters and
// digits), each once, in input order.
std::vector<std::string> unique_gc_codes(const std::vector<std::string>& input);

// Adds the new codes in one transaction; codes stored in any letter case are
// left as they are. The caller holds the application lock. UserError on failure.
GcCodeImportResult import_gc_codes(AppStateInner& state, const std::vector<std::string>& codes,
                                   const std::optional<std::string>& user_data_1);

}  // namespace sorvane::gpx
