#pragma once
// What a pocket-query run does after its import, on the active collection:
// deletes or moves the found caches, and finds the caches that none of the
// downloaded queries held (archives or marks them), leaving the user's own
// caches out when asked. The caller holds the AppState lock for the whole step.
#include "core/app_state.h"
#include "db/pq_settings.h"
#include "util/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace sorvane::browser::pq {

// GC codes as the run compares them: trimmed, a-z upper-cased.
using CodeSet = std::unordered_set<std::string>;
std::string seen_code_form(std::string_view code);

struct PqHousekeepingResult {
    uint64_t pqs_matched = 0;
    uint64_t pqs_downloaded = 0;
    uint64_t missing_count = 0;
    uint64_t archived_count = 0;
    uint64_t marked_count = 0;
    std::optional<int> mark_user_field;
    std::optional<std::string> mark_value;
    uint64_t moved_found_count = 0;
    std::optional<std::string> moved_found_target_name;
    uint64_t deleted_found_count = 0;
    uint64_t skipped_own_count = 0;
};

// {pqsMatched, pqsDownloaded, missingCount, archivedCount, markedCount,
//  markUserField, markValue, movedFoundCount[, movedFoundTargetName],
//  deletedFoundCount, skippedOwnCount}
Json housekeeping_result_json(const PqHousekeepingResult& result);

// The cacher name, trimmed and lower-cased; none when empty.
using OwnKey = std::optional<std::string>;
OwnKey own_key_of(const std::optional<std::string>& cacher_name);
// Owner or placed-by text equal to the key, both trimmed and lower-cased.
bool is_own_cache(const OwnKey& key, const std::optional<std::string>& owner,
                  const std::optional<std::string>& placed_by);

uint64_t delete_found_caches(AppStateInner& state, const OwnKey& own);
struct MovedFound {
    uint64_t count = 0;
    std::optional<std::string> target_name;
};
MovedFound move_found_caches(AppStateInner& state, const std::string& target_path, const OwnKey& own);
struct MissingCounts {
    uint64_t missing = 0, archived = 0, marked = 0;
};
MissingCounts mark_missing_caches(AppStateInner& state, const CodeSet& seen,
                                  const db::PqHousekeepingSettings& settings, const OwnKey& own);

struct HousekeepingInput {
    const db::PqHousekeepingSettings& settings;  // normalised
    const CodeSet& seen;
    std::optional<std::string> cacher_name;  // trimmed, none when empty
    // Every selected query arrived and every file of it was read: only then
    // can a cache absent from them all be told missing.
    bool all_queries_read = true;
};

// The whole step: counts into `result`, warnings appended. A failure of the
// missing-cache step throws UserError (its own changes rolled back).
void run_housekeeping(AppStateInner& state, const HousekeepingInput& input, PqHousekeepingResult& result,
                      std::vector<std::string>& warnings);

inline constexpr const char* kNothingSeenWarning =
    "Es wurden keine Caches aus den Pocket Queries importiert – Housekeeping wurde aus Sicherheitsgründen "
    "übersprungen.";
inline constexpr const char* kIncompleteRunWarning =
    "Housekeeping für fehlende Caches übersprungen: nicht alle Pocket Queries wurden vollständig geladen.";
inline constexpr const char* kExcludeOwnWithoutNameWarning =
    "„Eigene Caches ausschließen“ ist aktiviert, aber in den Einstellungen ist kein Cachername hinterlegt – "
    "eigene Caches konnten nicht ausgeschlossen werden.";

}  // namespace sorvane::browser::pq
