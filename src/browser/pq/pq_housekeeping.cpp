/*
 * Tidies the active collection by comparing it with the codes a run has seen. run_housekeeping
 * turns the settings into actions, deals with found caches first and then hands the seen codes to
 * mark_missing_caches. Both steps collect their rows completely before changing anything, and both
 * filter by the same own-cache key. Database errors become UserError on the way up: for found
 * caches they end as warnings, for missing caches they reach the caller.
 */
#include "browser/pq/pq_housekeeping.h"

#include "core/user_error.h"
#include "db/caches/delete_caches_by_code.h"
#include "db/caches/housekeeping_rows.h"
#include "imports/transfer.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

namespace sorvane::browser::pq {

namespace {

db::Connection& connection_of(AppStateInner& state) { return state.require_connection(kNoActiveDbLong); }

// An absent text and a blank one both give an empty string.
std::string trimmed_lower(const std::optional<std::string>& text) {
    return text ? lower_case_full(trim_white_space(*text)) : std::string();
}

// The found caches that are not the user's own, by code.
std::vector<std::string> found_codes(AppStateInner& state, const OwnKey& own) {
    std::vector<std::string> codes;
    try {
        caches::visit_found_caches(connection_of(state), [&](const caches::HousekeepingRow& row) {
            if (!is_own_cache(own, row.owner, row.placed_by)) codes.emplace_back(row.gc_code);
        });
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Abfrage gefundener Caches fehlgeschlagen: {}", e.what()));
    }
    return codes;
}

// Keeps the archived flag so that caches already archived are neither written nor counted again.
struct MissingRow {
    int64_t id = 0;
    bool archived = false;
};

// Own caches are dropped before the comparison, so they do not appear even in the missing count.
// Changes wait until the visit is over.
std::vector<MissingRow> missing_rows(db::Connection& conn, const CodeSet& seen, const OwnKey& own) {
    std::vector<MissingRow> rows;
    try {
        caches::visit_caches_but_labs(conn, [&](const caches::HousekeepingRow& row) {
            if (is_own_cache(own, row.owner, row.placed_by)) return;
            // Both sides must use the same form: a stored " gc1ab" is looked up as "GC1AB", so
            // seen has to be filled through seen_code_form too.
            if (seen.count(seen_code_form(row.gc_code))) return;
            rows.push_back({row.id, row.archived});
        });
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Housekeeping-Abfrage fehlgeschlagen: {}", e.what()));
    }
    return rows;
}

}  // namespace

std::string seen_code_form(std::string_view code) {
    std::string out(trim_white_space(code));
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Absent mark fields are sent as null, but an absent target name leaves its key out, so a reader
// must cope with both.
Json housekeeping_result_json(const PqHousekeepingResult& r) {
    Json j = Json::object();
    j["pqsMatched"] = r.pqs_matched;
    j["pqsDownloaded"] = r.pqs_downloaded;
    j["missingCount"] = r.missing_count;
    j["archivedCount"] = r.archived_count;
    j["markedCount"] = r.marked_count;
    j["markUserField"] = r.mark_user_field ? Json(*r.mark_user_field) : Json(nullptr);
    j["markValue"] = r.mark_value ? Json(*r.mark_value) : Json(nullptr);
    j["movedFoundCount"] = r.moved_found_count;
    if (r.moved_found_target_name) j["movedFoundTargetName"] = *r.moved_found_target_name;
    j["deletedFoundCount"] = r.deleted_found_count;
    j["skippedOwnCount"] = r.skipped_own_count;
    return j;
}

// A blank name gives no key; an empty key would otherwise match every cache whose owner text is
// blank.
OwnKey own_key_of(const std::optional<std::string>& cacher_name) {
    std::string key = trimmed_lower(cacher_name);
    if (key.empty()) return std::nullopt;
    return key;
}

bool is_own_cache(const OwnKey& key, const std::optional<std::string>& owner,
                  const std::optional<std::string>& placed_by) {
    // Without a key no cache counts as own, so nothing is excluded.
    if (!key) return false;
    return (owner && trimmed_lower(owner) == *key) || (placed_by && trimmed_lower(placed_by) == *key);
}

uint64_t delete_found_caches(AppStateInner& state, const OwnKey& own) {
    const auto codes = found_codes(state, own);
    if (codes.empty()) return 0;
    return caches::delete_caches_by_code(state, codes);
}

// An empty target or an empty code list returns count 0 and no name, without starting a transfer.
MovedFound move_found_caches(AppStateInner& state, const std::string& target_path, const OwnKey& own) {
    if (target_path.empty()) return {};
    auto codes = found_codes(state, own);
    if (codes.empty()) return {};
    imports::TransferCachesRequest request;
    request.gc_codes = std::move(codes);
    request.target_db_path = target_path;
    request.mode = "move";
    request.conflict_policy = "overwrite";
    const auto result = imports::transfer_caches_for_housekeeping(state, request);
    // Reports what left the source collection.
    return {result.deleted_from_source, result.target_name};
}

// The three counts can differ. With both actions on and three missing caches, one of them already
// archived, the result is missing 3, archived 2, marked 3. With no action on, the missing ones are
// still counted but nothing is written.
MissingCounts mark_missing_caches(AppStateInner& state, const CodeSet& seen,
                                  const db::PqHousekeepingSettings& settings, const OwnKey& own) {
    db::Connection& conn = connection_of(state);
    const auto rows = missing_rows(conn, seen, own);
    MissingCounts counts{rows.size(), 0, 0};
    const bool mark = settings.mark_missing && !settings.mark_value.empty();
    if (rows.empty() || (!settings.archive_missing && !mark)) return counts;

    // Optional so that a failed begin gets its own message while the transaction outlives that try
    // block.
    std::optional<db::Transaction> transaction;
    try {
        transaction.emplace(conn);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Housekeeping-Transaktion fehlgeschlagen: {}", e.what()));
    }
    try {
        // Scoped to this block, so marks is gone before the commit.
        caches::MissingCacheMarks marks(conn, settings.archive_missing,
                                        mark ? std::optional(settings.mark_user_field) : std::nullopt);
        for (const MissingRow& row : rows) {
            if (settings.archive_missing && !row.archived) {
                marks.archive(row.id);
                ++counts.archived;
            }
            if (mark) {
                marks.mark(row.id, settings.mark_value);
                ++counts.marked;
            }
        }
    } catch (const db::SqliteError& e) {
        throw UserError(e.what());  // the transaction rolls back on the way out
    }
    try {
        transaction->commit();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Housekeeping-Transaktion konnte nicht gespeichert werden: {}", e.what()));
    }
    return counts;
}

// Found caches go first, so those that leave the collection are not counted as missing afterwards.
void run_housekeeping(AppStateInner& state, const HousekeepingInput& input, PqHousekeepingResult& result,
                      std::vector<std::string>& warnings) {
    const auto& s = input.settings;
    // Same condition as in mark_missing_caches; keep the two in step, or the reported field and
    // value will not fit what was written.
    const bool mark = s.mark_missing && !s.mark_value.empty();
    // Deleting wins over moving when both are set.
    const bool move = s.move_found_to_db && !s.delete_found && !s.move_found_target_db.empty();
    const bool any_action = s.archive_missing || mark || move || s.delete_found;
    if (mark) {
        result.mark_user_field = s.mark_user_field;
        result.mark_value = s.mark_value;
    }
    OwnKey own;
    if (s.exclude_own_caches) {
        own = own_key_of(input.cacher_name);
        if (!own && any_action) warnings.push_back(kExcludeOwnWithoutNameWarning);
    }
    // With nothing seen, every cache would look missing, so the run stops before the found caches
    // are touched as well.
    if (input.seen.empty()) {
        if (any_action) warnings.push_back(kNothingSeenWarning);
        return;
    }
    if (s.delete_found) {
        try {
            result.deleted_found_count = delete_found_caches(state, own);
        } catch (const UserError& e) {
            // Only a warning, so the missing-cache step still runs.
            warnings.push_back(fmt::format("Gefundene Caches konnten nicht gelöscht werden: {}", e.what()));
        }
    } else if (move) {
        try {
            const MovedFound moved = move_found_caches(state, s.move_found_target_db, own);
            result.moved_found_count = moved.count;
            result.moved_found_target_name = moved.target_name;
        } catch (const UserError& e) {
            warnings.push_back(fmt::format("Gefundene Caches konnten nicht verschoben werden: {}", e.what()));
        }
    }
    // With a query missing, every cache only it held would count as missing.
    if (!input.all_queries_read) {
        if (s.archive_missing || mark) warnings.push_back(kIncompleteRunWarning);
        return;
    }
    // If this throws, the changes to found caches stay and their counts are already in result.
    const MissingCounts counts = mark_missing_caches(state, input.seen, s, own);
    result.missing_count = counts.missing;
    result.archived_count = counts.archived;
    result.marked_count = counts.marked;
}

}  // namespace sorvane::browser::pq
