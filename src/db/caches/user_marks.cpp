/*
 * Writes or clears the marks a user puts on a cache by wrapping the lower-level write helpers and
 * turning their outcomes into UserError texts. A database error is translated where it is caught;
 * a write that reached no cache is detected afterwards from the row count or the match result.
 */
#include "db/caches/user_marks.h"

#include "util/unicode_text.h"
#include "db/caches/code_lookup.h"
#include "db/caches/field_writes.h"
#include "core/user_error.h"

#include <fmt/format.h>

namespace sorvane::caches {

namespace {

std::string not_found(const std::string& code) { return fmt::format("Cache '{}' wurde nicht gefunden.", code); }

}  // namespace

bool set_cache_user_flag(db::Connection& conn, const std::string& gc_code, bool user_flag) {
    int64_t changed = 0;
    try {
        changed = write_user_flag(conn, gc_code, user_flag);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("User-Flag für '{}' konnte nicht gespeichert werden: {}", gc_code, e.what()));
    }
    // No row changed means that no cache has this code, since the write itself raised no error.
    if (changed == 0) throw UserError(not_found(gc_code));
    return user_flag;
}

uint64_t clear_all_user_flags(db::Connection& conn) {
    try {
        return static_cast<uint64_t>(clear_user_flags(conn));
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("User-Flags konnten nicht zurückgesetzt werden: {}", e.what()));
    }
}

std::optional<std::string> set_cache_personal_note(db::Connection& conn, const std::string& gc_code,
                                                   const std::optional<std::string>& note) {
    auto stored = trimmed_or_none(note);
    CaseBlindMatch match;
    try {
        match = find_code_exact_else_unique_case_blind(conn, gc_code);
        // Writes under the stored spelling found by the lookup, not the spelling sent. Without a
        // match nothing is written, and the checks below choose the message.
        if (match.code) write_personal_note(conn, *match.code, stored);
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Notiz für '{}' konnte nicht gespeichert werden: {}", gc_code, e.what()));
    }
    // Tested before the missing code, so that an ambiguous code gets its own explanation instead
    // of "nicht gefunden".
    if (match.ambiguous)
        throw UserError(fmt::format(
            "Notiz für '{}' wurde nicht gespeichert: Mehrere Caches unterscheiden sich von diesem Code nur in der "
            "Groß-/Kleinschreibung.",
            gc_code));
    if (!match.code) throw UserError(not_found(gc_code));
    return stored;
}

}  // namespace sorvane::caches
