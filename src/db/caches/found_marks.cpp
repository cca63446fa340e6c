/*
 * Reuses three prepared statements across many caches, so each call resets its statement before
 * binding again.
 */
#include "db/caches/found_marks.h"

namespace sorvane::caches {

FoundMarks::FoundMarks(db::Connection& conn)
    : lookup_(conn.prepare("SELECT found, found_date FROM caches WHERE gc_code = ?1")),
      found_(conn.prepare("UPDATE caches SET found = 1, found_date = COALESCE(?2, found_date) WHERE gc_code = ?1")),
      log_(conn.prepare(
          "INSERT INTO cache_logs (log_id, gc_code, log_date, log_type, finder, finder_id, text, encoded)\n"
          "VALUES (?1, ?2, ?3, ?4, ?5, NULL, ?6, 0)\n"
          "ON CONFLICT(log_id) DO UPDATE SET log_date = excluded.log_date, log_type = excluded.log_type,\n"
          "    text = excluded.text")) {}

std::optional<FoundState> FoundMarks::state(std::string_view code) {
    lookup_.reset();
    lookup_.bind(1, code);
    if (!lookup_.step()) {
        lookup_.reset();
        return std::nullopt;
    }
    // The date is copied into the state before the reset below, which discards the row; that reset
    // also keeps the finished SELECT from holding a read open.
    FoundState state{lookup_.get_int(0) != 0, lookup_.get_opt_text(1)};
    lookup_.reset();
    return state;
}

// With no date, ?2 is NULL and COALESCE falls back to the stored found_date.
void FoundMarks::mark_found(std::string_view code, const std::optional<std::string>& date) {
    found_.reset();
    found_.bind(1, code).bind(2, date).run();
}

// When log_id already exists, gc_code also keeps its stored value, as the conflict clause does not
// set it.
void FoundMarks::write_own_log(const OwnLog& log) {
    log_.reset();
    log_.bind(1, log.log_id).bind(2, log.gc_code).bind(3, log.log_date).bind(4, log.log_type);
    log_.bind(5, log.finder).bind(6, log.text).run();
}

}  // namespace sorvane::caches
