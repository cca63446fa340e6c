#include "db/caches/user_marks.h"

#include "db/caches/cache_text.h"
#include "core/user_error.h"

#include <fmt/format.h>

namespace sorvane::caches {

namespace {

// The row of the exact code if there is one, else the single row that
// matches ignoring ASCII case; no row when the case-blind match is ambiguous.
constexpr const char* kNoteUpdate =
    "UPDATE caches SET personal_note = ?1 WHERE id = COALESCE("
    "(SELECT id FROM caches WHERE gc_code = ?2), "
    "(SELECT MIN(id) FROM caches WHERE UPPER(gc_code) = UPPER(?2) HAVING COUNT(*) = 1))";

std::string not_found(const std::string& code) { return fmt::format("Cache '{}' wurde nicht gefunden.", code); }

}  // namespace

bool set_cache_user_flag(AppStateInner& state, const std::string& gc_code, bool user_flag) {
    auto& conn = state.require_connection(kNoActiveDb);
    int64_t changed = 0;
    try {
        changed = conn.prepare("UPDATE caches SET user_flag = ?1 WHERE gc_code = ?2").bind(1, user_flag).bind(2, gc_code).run();
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("User-Flag für '{}' konnte nicht gespeichert werden: {}", gc_code, e.what()));
    }
    if (changed == 0) throw UserError(not_found(gc_code));
    return user_flag;
}

uint64_t clear_all_user_flags(AppStateInner& state) {
    auto& conn = state.require_connection(kNoActiveDb);
    try {
        return static_cast<uint64_t>(conn.prepare("UPDATE caches SET user_flag = 0 WHERE user_flag != 0").run());
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("User-Flags konnten nicht zurückgesetzt werden: {}", e.what()));
    }
}

std::optional<std::string> set_cache_personal_note(AppStateInner& state, const std::string& gc_code,
                                                   const std::optional<std::string>& note) {
    auto& conn = state.require_connection(kNoActiveDb);
    auto stored = trimmed_or_none(note);
    int64_t changed = 0;
    int64_t case_blind_matches = 0;
    try {
        changed = conn.prepare(kNoteUpdate).bind(1, stored).bind(2, gc_code).run();
        if (changed == 0) {
            auto count = conn.prepare("SELECT COUNT(*) FROM caches WHERE UPPER(gc_code) = UPPER(?1)");
            count.bind(1, gc_code);
            if (count.step()) case_blind_matches = count.get_int(0);
        }
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Notiz für '{}' konnte nicht gespeichert werden: {}", gc_code, e.what()));
    }
    if (case_blind_matches > 1)
        throw UserError(fmt::format(
            "Notiz für '{}' wurde nicht gespeichert: Mehrere Caches unterscheiden sich von diesem Code nur in der "
            "Groß-/Kleinschreibung.",
            gc_code));
    if (changed == 0) throw UserError(not_found(gc_code));
    return stored;
}

}  // namespace sorvane::caches
