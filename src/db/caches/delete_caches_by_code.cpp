/*
 * Deletes caches and their child rows through one fixed table of statements. The list form
 * prepares them once, runs them for each code inside its own transaction, and turns SQLite errors
 * from preparing and running into UserError with the table's texts. The single form walks the same
 * table, opens no transaction and lets SQLite errors pass.
 */
#include "db/caches/delete_caches_by_code.h"

#include "db/caches/edit_support.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <array>
#include <optional>

namespace sorvane::caches {

namespace {

struct DeleteStep {
    const char* sql;
    const char* prepare_failure;  // "{}": the database text
    const char* run_failure;      // "{}" twice: the code, the database text
};

// Child rows first, the cache row last (its rows removed are the answer).
constexpr std::array<DeleteStep, 4> kSteps{{
    {"DELETE FROM waypoints WHERE parent_gc_code = ?1", "Wegpunkt-Löschabfrage fehlgeschlagen: {}",
     "Wegpunkte für '{}' konnten nicht gelöscht werden: {}"},
    {"DELETE FROM cache_attributes WHERE gc_code = ?1", "Attribut-Löschabfrage fehlgeschlagen: {}",
     "Attribute für '{}' konnten nicht gelöscht werden: {}"},
    {"DELETE FROM cache_logs WHERE gc_code = ?1", "Log-Löschabfrage fehlgeschlagen: {}",
     "Logs für '{}' konnten nicht gelöscht werden: {}"},
    {"DELETE FROM caches WHERE gc_code = ?1", "Löschabfrage fehlgeschlagen: {}",
     "Cache '{}' konnte nicht gelöscht werden: {}"},
}};

}  // namespace

uint64_t delete_caches_by_code(AppStateInner& state, const std::vector<std::string>& codes) {
    return delete_caches_by_code(state.connection.get(), codes);
}

uint64_t delete_caches_by_code(db::Connection* conn, const std::vector<std::string>& codes) {
    if (codes.empty()) return 0;
    if (!conn) throw UserError(kNoActiveDb);
    // A throw further down skips the commit, so deletions already made for earlier codes do not
    // stay.
    auto tx = begin_transaction(*conn);
    std::vector<db::Statement> statements;
    for (const auto& step : kSteps) {
        try {
            statements.push_back(conn->prepare(step.sql));
        } catch (const db::SqliteError& e) {
            // The format is picked at run time, so fmt cannot check it while compiling; its
            // placeholders must match the arguments given here.
            throw UserError(fmt::format(fmt::runtime(step.prepare_failure), e.what()));
        }
    }
    uint64_t deleted = 0;
    for (const auto& code : codes) {
        for (size_t i = 0; i < kSteps.size(); ++i) {
            try {
                // The same statements serve every code, and SQLite refuses a new binding on one
                // that has run and was not reset.
                statements[i].reset();
                statements[i].bind(1, code);
                int64_t removed = statements[i].run();
                // Only the step on caches counts: a cache with 3 waypoints and 10 logs adds 1, and
                // a code listed twice adds 0 the second time.
                if (i + 1 == kSteps.size()) deleted += static_cast<uint64_t>(removed);
            } catch (const db::SqliteError& e) {
                throw UserError(fmt::format(fmt::runtime(kSteps[i].run_failure), code, e.what()));
            }
        }
    }
    commit_transaction(*tx);
    return deleted;
}

int64_t delete_cache_rows(db::Connection& conn, std::string_view code) {
    int64_t removed = 0;
    // Each pass overwrites removed, so the answer is that of the last step and depends on caches
    // staying last in kSteps.
    for (const auto& step : kSteps) removed = conn.prepare(step.sql).bind(1, code).run();
    return removed;
}

}  // namespace sorvane::caches
