/*
 * Adds a placeholder row for each pasted GC code that is not stored yet and reports the outcome.
 * The input is first reduced to valid, distinct codes; these are then looked up and inserted
 * inside one transaction. A code ends up either inserted or already existing, so on success these
 * two counts add up to the number of unique codes.
 */
#include "gpx/gc_code_import.h"

#include "db/caches/edit_support.h"
#include "db/caches/placeholder_caches.h"
#include "db/db_status.h"
#include "util/ascii_text.h"
#include "util/unicode_text.h"
#include "db/caches/upsert/upsert_steps.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>

namespace sorvane::gpx {
namespace {

// Expects upper case. The length limits include the "GC", so one to eight characters follow it.
bool is_valid_gc_code(const std::string& code) {
    if (code.size() < 3 || code.size() > 10 || code.compare(0, 2, "GC") != 0) return false;
    return std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

Json gc_code_import_to_json(const GcCodeImportResult& r) {
    Json json = Json::object();
    json["totalUnique"] = r.total_unique;
    json["inserted"] = r.inserted;
    json["alreadyExists"] = r.already_exists;
    json["insertedCodes"] = r.inserted_codes;
    json["totalInDb"] = r.total_in_db;
    return json;
}

std::vector<std::string> unique_gc_codes(const std::vector<std::string>& input) {
    std::vector<std::string> codes;
    std::unordered_set<std::string> seen;
    for (const std::string& text : input) {
        // Upper-casing precedes the set, so "gc1" and " GC1" count as one code, at the place of
        // the first.
        std::string code = ascii_upper(trim_white_space(text));
        if (is_valid_gc_code(code) && seen.insert(code).second) codes.push_back(std::move(code));
    }
    return codes;
}

GcCodeImportResult import_gc_codes(AppStateInner& state, const std::vector<std::string>& input,
                                   const std::optional<std::string>& user_data_1) {
    db::Connection& conn = upsert::require_connection(state.connection.get());
    const std::vector<std::string> codes = unique_gc_codes(input);
    const std::optional<std::string> user_data = trimmed_or_none(user_data_1);

    GcCodeImportResult result;
    result.total_unique = codes.size();
    {
        const auto transaction = caches::begin_transaction(conn);
        caches::PlaceholderCaches placeholders(conn);
        for (const std::string& code : codes) {
            if (placeholders.stored_in_any_case(code)) {
                ++result.already_exists;
                continue;
            }
            try {
                // An insert that reports false added no row and counts as existing, like a code
                // found by the lookup above.
                if (placeholders.insert(code, user_data))
                    result.inserted_codes.push_back(code);
                else
                    ++result.already_exists;
            } catch (const db::SqliteError& e) {
                // Names the code that failed. The exception leaves the block before the commit
                // below, so codes handled earlier in the list are not committed either.
                throw UserError(fmt::format("Fehler beim Einfügen von {}: {}", code, e.what()));
            }
        }
        caches::commit_transaction(*transaction);
    }
    result.inserted = result.inserted_codes.size();
    // Read after the commit, so the total includes the new rows.
    result.total_in_db = db::count_caches(state);
    return result;
}

}  // namespace sorvane::gpx
