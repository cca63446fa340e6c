#pragma once
// The cache rows a macro reads (its cache maps): one statement with the
// row's columns and the counts of its child rows, whose columns the caller
// reads straight from the statement by name, so that building a map of each
// of 100,000 caches copies nothing on the way. Failures throw db::SqliteError
// (a value that does not read as its column must: caches::ColumnError).
#include "db/caches/column_reading.h"
#include "db/statement_cache.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

// One row while the visit lasts; texts are valid until the visit returns.
class ScriptCacheRow {
public:
    enum Column : int {
        kGcCode, kName, kCacheType, kContainer, kDifficulty, kTerrain, kFavoritePoints, kLat, kLon,
        kHasCorrectedCoords, kOrigLat, kOrigLon, kOwner, kPlacedDate, kCountry, kState, kAvailable, kArchived,
        kFound, kFoundDate, kShortDescription, kLongDescription, kEncodedHints, kUrl, kUserData1, kUserData2,
        kUserData3, kUserData4, kWaypointCount, kLogCount, kAttributeCount, kElevation, kPlacedBy, kOwnerId,
        kCacheId, kFoundLogId, kShortDescriptionHtml, kLongDescriptionHtml, kGpxDesc, kSym, kUserFlag,
        kPersonalNote
    };
    explicit ScriptCacheRow(const db::Statement& st) : st_(st) {}

    int64_t integer(Column c) const { return read_integer(st_, c); }
    double real(Column c) const { return read_real(st_, c); }
    std::string_view text(Column c) const { return read_text_view(st_, c); }
    std::optional<int64_t> opt_integer(Column c) const { return read_opt_integer(st_, c); }
    std::optional<double> opt_real(Column c) const { return read_opt_real(st_, c); }
    std::optional<std::string_view> opt_text(Column c) const { return read_opt_text_view(st_, c); }

private:
    const db::Statement& st_;
};
using ScriptCacheVisit = std::function<void(const ScriptCacheRow&)>;

// Which caches a list holds; every list comes by code.
enum class ScriptCacheSet {
    All,
    Flagged,   // user_flag set
    WithNote,  // a personal note that is more than white space
};
void visit_script_caches(db::Connection& conn, ScriptCacheSet set, const ScriptCacheVisit& visit);

// The one cache a macro's code names, by the rule of
// find_code_as_script_gives_it (trimmed, exact, then ASCII upper-cased, then
// the first case-blind match), each step reading the whole row at once; the
// statements come from the caller's cache. False when none (or the code is
// blank).
bool visit_script_cache(db::StatementCache& cache, std::string_view code, const ScriptCacheVisit& visit);

int64_t count_caches(db::Connection& conn);
// Every stored code in the order the rows were made.
std::vector<std::string> codes_in_row_order(db::Connection& conn);

}  // namespace sorvane::caches
